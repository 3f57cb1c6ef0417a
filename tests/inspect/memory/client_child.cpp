// A process that plays a game client: it maps the test client of one version (argument 1)
// at that version's own addresses, prints "PID ADDRESS 0 0" (ADDRESS, in hexadecimal, is
// the version's status address; 0 when the memory could not be mapped there), then
// answers each "show" line with the four bytes at the last target id address in
// hexadecimal, and ends when its input ends.
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <string>

#include "client_fixture.h"

namespace {

// Maps the pages the blocks need at their own addresses and copies the blocks in.
bool MapBlocks(const std::vector<kestrix::client::ImageBlock>& blocks) {
  const auto page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  std::set<uint64_t> pages;
  for (const auto& block : blocks) {
    for (uint64_t at = block.address & ~(page - 1); at < block.address + block.bytes.size();
         at += page) {
      pages.insert(at);
    }
  }
  for (uint64_t at : pages) {
    void* want = reinterpret_cast<void*>(static_cast<uintptr_t>(at));
    void* got = mmap(want, page, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (got != want) return false;
  }
  for (const auto& block : blocks) {
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(block.address)), block.bytes.data(),
                block.bytes.size());
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // kestrix-run reads this process without being its parent: a strict ptrace policy would
  // refuse that unless the process allows it.
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
  const int version = argc > 1 ? std::atoi(argv[1]) : 0;
  const kestrix::client::ClientAddresses column = kestrix::client::ClientVersions().Column(version);
  const bool mapped = MapBlocks(kestrix::testing::TestClient(version).Blocks());
  const uint32_t status = column.Address(kestrix::client::ClientValue::StatusObject);
  std::printf("%d %lx 0 0\n", static_cast<int>(getpid()),
              mapped ? static_cast<unsigned long>(status) : 0ul);
  std::fflush(stdout);
  const auto* target = reinterpret_cast<const volatile unsigned char*>(
      static_cast<uintptr_t>(column.Address(kestrix::client::ClientValue::LastTargetId)));
  for (std::string line; std::getline(std::cin, line);) {
    if (line != "show" || !mapped) continue;
    for (int i = 0; i < 4; ++i) std::printf("%02x", static_cast<unsigned>(target[i]));
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}

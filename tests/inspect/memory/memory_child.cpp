// A process whose memory the tests read and write. It prints one line, "PID ADDRESS BASE
// ENTRY" (the address of its known bytes, its own load address and entry point, all but
// the id in hexadecimal), then answers each "show" line with its bytes in hexadecimal,
// and ends when its input ends.
#include <link.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

volatile unsigned char knownBytes[32] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                         0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,
                                         'c',  'h',  'i',  'l',  'd',  0};

// The lowest address the program's own file is mapped at: its lowest loadable segment.
int LowestSegment(dl_phdr_info* info, size_t, void* out) {
  uintptr_t lowest = UINTPTR_MAX;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < lowest) {
      lowest = info->dlpi_phdr[i].p_vaddr;
    }
  }
  auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  *static_cast<uintptr_t*>(out) = (info->dlpi_addr + lowest) & ~(page - 1);
  return 1;  // the first object is the program itself
}

}  // namespace

int main() {
  uintptr_t base = 0;
  dl_iterate_phdr(LowestSegment, &base);
  std::printf("%d %lx %lx %lx\n", static_cast<int>(getpid()),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(knownBytes)),
              static_cast<unsigned long>(base), getauxval(AT_ENTRY));
  std::fflush(stdout);
  for (std::string line; std::getline(std::cin, line);) {
    if (line != "show") continue;
    for (volatile unsigned char& b : knownBytes) std::printf("%02x", static_cast<unsigned>(b));
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}

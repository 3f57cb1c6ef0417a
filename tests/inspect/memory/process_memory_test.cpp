// Real process memory on Linux, against a child process the test starts itself.
#include "platform/host/posix/process_memory.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "inspect/memory/memory_access.h"
#include "memory_child.h"
#include "posix_memory_desktop.h"

namespace kestrix::testing {
namespace {

namespace access = platform::access;
using posix::ProcessMemory;

// The sum of the Win32 bits 0x0400, 0x0008, 0x0010 and 0x0020, in the order named at the right.
constexpr uint32_t kClientRights = 0x0438;  // query, memory operation, read and write
constexpr const char* kChildName = "kestrix_memory_child";

// Two lowercase digits per byte in memory order, so 0xde 0xad gives "dead". The third char of the
// buffer takes the terminator snprintf writes.
std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char two[3];
  for (uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}

// The parameter picks the transport under test. Googletest builds a new fixture for each test, so
// each one gets a child of its own and a write in one test can't disturb the bytes another
// expects.
class ProcessMemoryTest : public ::testing::TestWithParam<ProcessMemory::Transport> {
 protected:
  // A fatal failure here keeps the test body from running, so no test uses the address or pid of a
  // child that never started.
  void SetUp() override { ASSERT_TRUE(child.Started()) << "the memory test child did not start"; }
  // A refused open fails the test with the kernel's reason.
  platform::ProcessRef Open(uint32_t rights) {
    // The check is non-fatal because a function that returns a value can't use ASSERT. The empty
    // reference still comes back, and callers that must not go on assert it themselves.
    platform::ProcessRef process = memory.OpenProcess(rights, child.Pid());
    EXPECT_TRUE(process) << ProcessMemory::LastOpenError();
    return process;
  }
  // Checks the call's result against expectOk and returns only the bytes reported as transferred.
  // A read that is meant to fail therefore passes false and expects an empty vector.
  std::vector<uint8_t> Read(const platform::ProcessRef& process, uint64_t address, size_t size,
                            bool expectOk = true) {
    std::vector<uint8_t> bytes(size);
    size_t done = 0;
    EXPECT_EQ(memory.ReadMemory(process, address, bytes.data(), size, &done), expectOk);
    // Cutting to the reported count makes the callers' comparisons test that count too: a short
    // read gives a shorter string.
    bytes.resize(done);
    return bytes;
  }

  MemoryChild child;
  ProcessMemory memory{GetParam()};
};

TEST_P(ProcessMemoryTest, ReadsTheChildsKnownBytes) {
  // Asks for the read right alone, which shows that reading needs no other.
  platform::ProcessRef process = Open(access::kVmRead);
  ASSERT_TRUE(process);
  EXPECT_EQ(Hex(Read(process, child.address, 8)), "1011121314151617");
  EXPECT_EQ(Hex(Read(process, child.address + 16, 6)), "6368696c6400");  // "child\0"
}

TEST_P(ProcessMemoryTest, WriteThenReadRoundTripsAndTheChildSeesIt) {
  platform::ProcessRef process = Open(kClientRights);
  ASSERT_TRUE(process);
  const uint8_t bytes[] = {0xde, 0xad, 0xbe, 0xef};
  size_t done = 0;
  // Writing at offset 4 leaves known bytes on both sides. The 12 bytes read back must keep 10 to
  // 13 before the new four and 18 to 1b after them, so a write that is misplaced or too long shows
  // up.
  ASSERT_TRUE(memory.WriteMemory(process, child.address + 4, bytes, sizeof bytes, &done));
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(Hex(Read(process, child.address, 12)), "10111213deadbeef18191a1b");
  // The same bytes as the child reports them, independent of ReadMemory. 24 hex digits are 12
  // bytes.
  EXPECT_EQ(child.Show().substr(0, 24), "10111213deadbeef18191a1b");
}

TEST_P(ProcessMemoryTest, UnmappedMemoryTransfersNothing) {
  platform::ProcessRef process = Open(kClientRights);
  ASSERT_TRUE(process);
  EXPECT_TRUE(Read(process, 0x10, 4, false).empty());
  const uint8_t byte = 1;
  // Starts at 7 so that the zero expected below must have been stored by the failing call.
  size_t done = 7;
  EXPECT_FALSE(memory.WriteMemory(process, 0x10, &byte, 1, &done));
  EXPECT_EQ(done, 0u);
}

// A handle carries only the rights it was opened with.
TEST_P(ProcessMemoryTest, RightsNotAskedForAreNotGranted) {
  // The query right alone gives neither memory reads nor a module list.
  platform::ProcessRef queryOnly = Open(access::kQueryInformation);
  ASSERT_TRUE(queryOnly);
  EXPECT_TRUE(Read(queryOnly, child.address, 4, false).empty());
  EXPECT_TRUE(memory.Modules(queryOnly).empty());

  platform::ProcessRef readOnly = Open(access::kVmRead);
  ASSERT_TRUE(readOnly);
  const uint8_t byte = 0x99;
  size_t done = 0;
  EXPECT_FALSE(memory.WriteMemory(readOnly, child.address, &byte, 1, &done));
  // The first byte is still 0x10, not 0x99: the refused write changed nothing.
  EXPECT_EQ(child.Show().substr(0, 2), "10");
  EXPECT_EQ(memory.ProcessBits(readOnly), 0);  // needs the query right
}

TEST_P(ProcessMemoryTest, AProcessThatIsNotThereGivesNoHandleAndSaysWhy) {
  // 0x7FFFFFF0 is positive as a pid_t but far above the largest pid Linux hands out (4194304), so
  // no running process can have it by chance.
  EXPECT_FALSE(memory.OpenProcess(access::kVmRead, 0x7FFFFFF0));
  EXPECT_NE(ProcessMemory::LastOpenError().find("no such process"), std::string::npos);
}

TEST_P(ProcessMemoryTest, AddressSizeComesFromTheExecutable) {
  platform::ProcessRef process = Open(kClientRights);
  // The child is expected to have the pointer width of this test program: 8-byte pointers give 64.
  EXPECT_EQ(memory.ProcessBits(process), static_cast<int>(sizeof(void*) * 8));
}

TEST_P(ProcessMemoryTest, TheChildsModuleHasItsLoadAddressPathAndEntry) {
  platform::ProcessRef process = Open(kClientRights);
  std::vector<platform::ModuleInfo> modules = memory.Modules(process);
  auto it = std::find_if(modules.begin(), modules.end(),
                         [](const auto& m) { return m.name == kChildName; });
  // Must be fatal, since the lines below dereference the iterator.
  ASSERT_NE(it, modules.end());
  EXPECT_EQ(it->base, child.base);
  EXPECT_EQ(it->entry, child.entry);
  EXPECT_GT(child.address, it->base);  // its data lies inside its span
  EXPECT_LT(child.address, it->base + it->size);
  // The leading slash makes the name the whole last component of the path, not just the tail of a
  // longer file name.
  EXPECT_TRUE(it->path.ends_with(std::string("/") + kChildName)) << it->path;
  EXPECT_TRUE(std::is_sorted(modules.begin(), modules.end(),
                             [](const auto& a, const auto& b) { return a.base < b.base; }));
}

// The lookup the memory commands use, through a desktop's process services.
TEST_P(ProcessMemoryTest, ModuleBaseFindsTheChildIgnoringCase) {
  // The scenario is empty because the lookup needs no window, only the process services that this
  // desktop passes on to real memory.
  PosixMemoryDesktop services{sim::Scenario{}};
  EXPECT_EQ(memory::ModuleBase(services, child.Pid(), "KESTRIX_memory_CHILD"), child.base);
  // A module that isn't found is nullopt, which stays distinct from any address.
  EXPECT_EQ(memory::ModuleBase(services, child.Pid(), "no-such-module.so"), std::nullopt);
  memory::PROCESS_INFO info = memory::GetProcessInfo(services, child.Pid());
  // The count is a separate 32-bit field beside the list, so the two must be checked against each
  // other.
  EXPECT_EQ(info.Modules.Count, static_cast<int32_t>(info.Modules.Modules.size()));
  EXPECT_GT(info.Modules.Count, 0);
}

TEST_P(ProcessMemoryTest, TheProcessListNamesTheChild) {
  std::vector<platform::ProcessInfo> list = memory.Processes();
  // Looks the child up by pid, because other children with the same executable name may be
  // running.
  auto it =
      std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.pid == child.Pid(); });
  ASSERT_NE(it, list.end());
  EXPECT_EQ(it->exeName, kChildName);
}

// Another user's process is refused at the open, with the kernel's reason. As root, a
// forked child gives up its rights and tries to reach this process; otherwise this process
// tries to reach init, which belongs to root.
TEST(ProcessMemoryRefusalTest, AnotherUsersProcessIsRefusedWithAReason) {
  // True only if no handle came back and the reason fits. The reason is read straight after the
  // failed open, before another open can replace it.
  auto refused = [](uint32_t pid) {
    ProcessMemory memory;
    return !memory.OpenProcess(access::kVmRead, pid) &&
           ProcessMemory::LastOpenError().find("refuses access") != std::string::npos;
  };
  if (geteuid() != 0) {
    EXPECT_TRUE(refused(1)) << ProcessMemory::LastOpenError();
    return;
  }
  // Taken before the fork; in the child, getpid() would give the child's own id.
  auto parent = static_cast<uint32_t>(getpid());
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // The group ids go first: once the user ids are given up, the process may no longer change its
    // groups. Setting the real, effective and saved ids together leaves no way back to root.
    bool dropped =
        setresgid(kNobody, kNobody, kNobody) == 0 && setresuid(kNobody, kNobody, kNobody) == 0;
    // _exit ends the forked copy at once, without running the exit handlers or flushing the stdio
    // buffers it inherited, and without returning into the test runner. The exit code is the only
    // result the parent sees.
    _exit(!dropped ? 2 : refused(parent) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit code means something only after a normal exit; a child killed by a signal fails here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the open was not refused; 2: the rights stayed";
}

// Every test runs with the process_vm calls and with /proc/PID/mem alone.
INSTANTIATE_TEST_SUITE_P(Transports, ProcessMemoryTest,
                         ::testing::Values(ProcessMemory::Transport::VmCallsFirst,
                                           ProcessMemory::Transport::MemFileOnly),
                         [](const auto& info) {
                           // Becomes the end of the test name, as in
                           // ReadsTheChildsKnownBytes/VmCalls, so each value needs its own name
                           // made of letters and digits.
                           return info.param == ProcessMemory::Transport::VmCallsFirst ? "VmCalls"
                                                                                       : "MemFile";
                         });

// Headers laid out as the formats have them; the rest of each image is zeros.
std::vector<uint8_t> Image(std::initializer_list<std::pair<size_t, std::vector<uint8_t>>> parts) {
  // Each part is an offset and the bytes to put there. The copy has no bounds check, so a part
  // must end within kImageHeaderBytes.
  std::vector<uint8_t> bytes(posix::kImageHeaderBytes, 0);
  for (const auto& [at, part] : parts) std::copy(part.begin(), part.end(), bytes.begin() + at);
  return bytes;
}

TEST(ImageEntryTest, EntryPointsOfElfAndPeImages) {
  // The fifth byte is the ELF class: 2 for 64-bit, 1 for 32-bit.
  const std::vector<uint8_t> elf64 = {0x7f, 'E', 'L', 'F', 2};
  const std::vector<uint8_t> elf32 = {0x7f, 'E', 'L', 'F', 1};
  // The ELF type at offset 16, low byte first: 3 is a shared object or position-independent
  // program, 2 a program linked at a fixed address.
  const std::vector<uint8_t> dyn = {3, 0}, exec = {2, 0};
  // Little-endian 0x1040. The ELF cases have it at offset 24, the PE case 40 bytes past the PE
  // signature.
  const std::vector<uint8_t> entry = {0x40, 0x10, 0, 0};
  const std::vector<uint8_t> pe = {'P', 'E', 0, 0};
  // Added to the entry where the image can be moved, giving 0x7f0000001040; the fixed ELF cases
  // must ignore it.
  const uint64_t base = 0x7f0000000000;
  // size is how many header bytes count as read, and an entry of 0 means none was found. With 20
  // bytes the entry field at 24 is cut off; a PE header at 0x1F0 (496) has its entry field at 536,
  // beyond 512.
  struct Case {
    const char* what;
    std::vector<uint8_t> header;
    size_t size;
    uint64_t entry;
  } cases[] = {
      {"position-independent ELF", Image({{0, elf64}, {16, dyn}, {24, entry}}), 512, base + 0x1040},
      {"ELF at a fixed address", Image({{0, elf64}, {16, exec}, {24, entry}}), 512, 0x1040},
      {"32-bit ELF", Image({{0, elf32}, {16, exec}, {24, entry}}), 512, 0x1040},
      {"PE", Image({{0, {'M', 'Z'}}, {0x3C, {0x80}}, {0x80, pe}, {0x80 + 40, entry}}), 512,
       base + 0x1040},
      {"PE without its signature", Image({{0, {'M', 'Z'}}, {0x3C, {0x80}}}), 512, 0},
      {"PE header beyond what was read", Image({{0, {'M', 'Z'}}, {0x3C, {0xF0, 1}}}), 512, 0},
      {"ELF cut short", Image({{0, elf64}, {16, exec}, {24, entry}}), 20, 0},
      {"neither", Image({{0, {1, 2, 3}}}), 512, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(posix::ImageEntry(c.header.data(), c.size, base), c.entry) << c.what;
  }
}

// Mappings of one file are one module; anonymous memory and the kernel's pseudo files are
// none.
TEST(GroupModulesTest, GroupsFileMappingsByPath) {
  // The lines are out of address order on purpose: the second libx.so mapping lies below the
  // first, and client, listed later, has the lowest address of all. One path holds a space, and
  // the last line doesn't parse.
  const char* maps =
      "7f0000002000-7f0000003000 r-xp 00001000 08:01 12 /usr/lib/libx.so\n"
      "7f0000001000-7f0000002000 r--p 00000000 08:01 12 /usr/lib/libx.so\n"
      "7f0000004000-7f0000005000 rw-p 00000000 00:00 0 \n"
      "7f0000005000-7f0000006000 rw-p 00003000 08:01 12 /usr/lib/libx.so\n"
      "55d000000000-55d000001000 r--p 00000000 08:01 40 /opt/my prog/client\n"
      "7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0 [stack]\n"
      "garbage line\n";
  std::vector<platform::ModuleInfo> modules = posix::GroupModules(maps);
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_EQ(modules[0].name, "client");
  EXPECT_EQ(modules[0].path, "/opt/my prog/client");
  EXPECT_EQ(modules[0].base, 0x55d000000000u);
  EXPECT_EQ(modules[1].name, "libx.so");
  EXPECT_EQ(modules[1].base, 0x7f0000001000u);
  // From 0x7f0000001000 to the end of the last mapping at 0x7f0000006000.
  EXPECT_EQ(modules[1].size, 0x5000u);  // the span, gap included
}

}  // namespace
}  // namespace kestrix::testing

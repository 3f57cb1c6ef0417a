// Processes of the simulated desktop: handles and rights, memory, idle states, start and
// termination.
#include <gtest/gtest.h>

#include "sim_test_support.h"

namespace kestrix::sim {
namespace {

using platform::ProcessRef;
using testing::Load;
namespace access = platform::access;

// The two masks differ in 0x20, the right to write memory. Neither holds 0x0001, the right to
// terminate.
constexpr uint32_t kReadWrite = 0x438, kReadOnly = 0x418;

// Blocks at 1000 (4 bytes) and 1004 (2 bytes) touch; the one at 2000 stands alone.
const char* kDesk = R"({
  "windows": [{"handle": 1001, "pid": 4242, "rect": [0, 0, 10, 10]},
              {"handle": 1002, "pid": 4242, "parent": 1001, "rect": [0, 0, 5, 5]},
              {"handle": 2001, "pid": 7, "rect": [0, 0, 10, 10]}],
  "processes": [
    {"pid": 4242, "name": "client.exe", "bits": 32, "idle": "idle",
     "modules": [{"name": "client.exe", "base": 4194304, "size": 2097152}],
     "memory": [{"address": 1004, "hex": "0506"}, {"address": 1000, "hex": "01020304"},
                {"address": 2000, "text": "Hi"}]},
    {"pid": 5000, "name": "busy.exe", "idle": "timeout"},
    {"pid": 6000, "name": "hung.exe", "idle": "dead", "bits": 64}
  ]})";

// The order of the members matters, because C++ initialises them as declared: the desktop is given
// the clock, and client is opened from the desktop. Tests share client as a handle with read and
// write rights but no right to terminate.
class SimProcessesTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  SimDesktop d{Load(kDesk), clock};
  ProcessRef client = d.OpenProcess(kReadWrite, 4242);
};

TEST_F(SimProcessesTest, OpenProcessKnowsTheScenarioProcesses) {
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->ProcessId(), 4242u);
  EXPECT_EQ(client->Access(), kReadWrite);
  EXPECT_EQ(d.OpenProcess(kReadWrite, 1), nullptr);
  std::vector<std::pair<uint32_t, std::string>> listed;
  // The list is compared in order, so processes must be reported in the order in which the
  // scenario names them.
  for (const auto& p : d.Processes()) listed.emplace_back(p.pid, p.exeName);
  EXPECT_EQ(listed, (std::vector<std::pair<uint32_t, std::string>>{
                        {4242, "client.exe"}, {5000, "busy.exe"}, {6000, "hung.exe"}}));
  EXPECT_EQ(d.ProcessBits(client), 32);
  EXPECT_EQ(d.ProcessBits(d.OpenProcess(access::kQueryInformation, 6000)), 64);
  ASSERT_EQ(d.Modules(client).size(), 1u);
  EXPECT_EQ(d.Modules(client)[0].base, 4194304u);
}

TEST_F(SimProcessesTest, ReadsTransferTheContiguousPartInsideTheBlocks) {
  struct Case {
    uint64_t address;
    size_t size;
    bool ok;
    std::string bytes;
  };
  // A read succeeds only if the whole range is mapped, but the bytes before the first hole are
  // still delivered and counted. Four bytes from 1004 yield two, since the block ends at 1006;
  // starting at 999 yields none. In the last case address plus size wraps past zero, which must
  // not pass for a range inside a block.
  const Case cases[] = {
      {1000, 4, true, "\x01\x02\x03\x04"},
      {1002, 4, true, "\x03\x04\x05\x06"},  // across touching blocks
      {1004, 4, false, "\x05\x06"},         // runs out at 1006
      {999, 2, false, ""},                  // starts before the first block
      {1006, 1, false, ""},                 // in the gap
      {2001, 5, false, "i"},
      {2000, 2, true, "Hi"},
      {1003, 0, true, ""},
      {~uint64_t{0}, 2, false, ""},
  };
  for (const Case& c : cases) {
    char buffer[8] = {};
    // 99 is a value no case expects, so a call that left the count unset would show up. It must be
    // set on failure and for zero-length reads as well.
    size_t done = 99;
    EXPECT_EQ(d.ReadMemory(client, c.address, buffer, c.size, &done), c.ok) << c.address;
    EXPECT_EQ(std::string(buffer, done), c.bytes) << c.address;
  }
  char one;
  EXPECT_TRUE(d.ReadMemory(client, 1000, &one, 1, nullptr)) << "done may be null";
}

TEST_F(SimProcessesTest, WritesStopAtTheEdgeOfTheBlocks) {
  const char data[] = {'\x11', '\x22', '\x33'};
  size_t done = 0;
  // 1005 is the last mapped byte, so one of the three bytes is written and stays written although
  // the call fails.
  EXPECT_FALSE(d.WriteMemory(client, 1005, data, 3, &done));
  EXPECT_EQ(done, 1u);
  // Covers 1002 to 1004 and so crosses from one block into the next. The 0x11 at the end of the
  // final read is still the byte left at 1005 by the failed write.
  EXPECT_TRUE(d.WriteMemory(client, 1002, data, 3, &done));
  EXPECT_EQ(done, 3u);
  char back[6];
  ASSERT_TRUE(d.ReadMemory(client, 1000, back, 6, &done));
  EXPECT_EQ(std::string(back, 6), "\x01\x02\x11\x22\x33\x11");
}

TEST_F(SimProcessesTest, HandlesNeedTheRightsOfEachCall) {
  ProcessRef readOnly = d.OpenProcess(kReadOnly, 4242);
  ProcessRef none = d.OpenProcess(0, 4242);
  char buffer[2];
  // Starts above zero so that the refused write can be seen to reset it.
  size_t done = 7;
  EXPECT_TRUE(d.ReadMemory(readOnly, 1000, buffer, 2, &done));
  EXPECT_FALSE(d.WriteMemory(readOnly, 1000, buffer, 2, &done));
  EXPECT_EQ(done, 0u);
  // Opening with no rights still gives a handle; it is each later call that checks the rights and
  // fails, returns 0 or returns an empty list.
  EXPECT_FALSE(d.ReadMemory(none, 1000, buffer, 2, &done));
  EXPECT_EQ(d.ProcessBits(none), 0);
  EXPECT_TRUE(d.Modules(none).empty());
  EXPECT_FALSE(d.TerminateProcess(client, 0)) << "0x438 has no terminate right";
  EXPECT_FALSE(d.ReadMemory(nullptr, 1000, buffer, 2, &done));

  // The second desktop has the same scenario and process id, so only the origin of the handle can
  // make the read fail.
  SimDesktop other{Load(kDesk)};
  EXPECT_FALSE(d.ReadMemory(other.OpenProcess(kReadWrite, 4242), 1000, buffer, 2, &done))
      << "a handle of another desktop";
}

TEST_F(SimProcessesTest, WaitForInputIdleAnswersFromTheIdleState) {
  EXPECT_EQ(d.WaitForInputIdle(client, 0), platform::kWaitIdle);
  // The fixture's virtual clock stands in for real waiting: the time-out moves it forward by 1500
  // ms, measured as a difference so that its starting value does not matter.
  uint64_t before = clock.NowMs();
  EXPECT_EQ(d.WaitForInputIdle(d.OpenProcess(kReadWrite, 5000), 1500), platform::kWaitTimeout);
  EXPECT_EQ(clock.NowMs() - before, 1500u) << "the time-out passes on the desktop's clock";
  EXPECT_EQ(d.WaitForInputIdle(d.OpenProcess(kReadWrite, 6000), 0), platform::kWaitFailed);
  EXPECT_EQ(d.WaitForInputIdle(nullptr, 0), platform::kWaitFailed);

  // The new state applies to the handle that was opened before the change, so the idle state is
  // looked up at each wait.
  ASSERT_TRUE(d.SetProcessIdle(4242, IdleState::Dead));
  EXPECT_EQ(d.WaitForInputIdle(client, 0), platform::kWaitFailed);
  EXPECT_FALSE(d.SetProcessIdle(1, IdleState::Idle));
}

TEST_F(SimProcessesTest, StartedProcessIsListedButRunsNothing) {
  // The quotes keep a path with spaces together. The listed name is only its last part, game.exe,
  // without folder or arguments.
  platform::StartedProcess s =
      d.StartProcess("\"C:\\Games\\My Game\\game.exe\" -x", "C:\\Games", 5);
  ASSERT_TRUE(s.started);
  // Started processes get ids from 10000 up, clear of the 4242, 5000 and 6000 used in the
  // scenario.
  EXPECT_GE(s.pid, 10000u);
  platform::StartedProcess second = d.StartProcess("notepad.exe file.txt", "", 1);
  EXPECT_NE(second.pid, s.pid);
  ProcessRef started = d.OpenProcess(access::kAllAccess, s.pid);
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(d.WaitForInputIdle(started, 10000), platform::kWaitIdle);
  // The scenario's three processes hold positions 0 to 2, so started ones follow at 3 and 4.
  EXPECT_EQ(d.Processes().at(3).exeName, "game.exe");
  EXPECT_EQ(d.Processes().at(4).exeName, "notepad.exe");

  // A command line of blanks names no program. The start fails with code 2, the Windows code for a
  // file that was not found.
  platform::StartedProcess empty = d.StartProcess("  ", "", 5);
  EXPECT_FALSE(empty.started);
  EXPECT_EQ(empty.errorCode, 2u);
}

TEST_F(SimProcessesTest, TerminatedProcessLosesItsWindowsAndHandles) {
  // The fixture's client lacks the terminate right, so a second handle is needed. Client stays
  // open to show that older handles stop working too.
  ProcessRef full = d.OpenProcess(access::kAllAccess, 4242);
  ASSERT_TRUE(d.TerminateProcess(full, 1));
  EXPECT_FALSE(d.IsWindow(1001));
  EXPECT_FALSE(d.IsWindow(1002));
  // Window 2001 belongs to process 7 and must survive; only the windows of 4242 go.
  EXPECT_TRUE(d.IsWindow(2001));
  EXPECT_EQ(d.Processes().size(), 2u);
  EXPECT_EQ(d.OpenProcess(kReadWrite, 4242), nullptr);
  char buffer[1];
  EXPECT_FALSE(d.ReadMemory(client, 1000, buffer, 1, nullptr));
  EXPECT_EQ(d.WaitForInputIdle(client, 0), platform::kWaitFailed);
  EXPECT_FALSE(d.TerminateProcess(full, 1)) << "already gone";
}

}  // namespace
}  // namespace kestrix::sim

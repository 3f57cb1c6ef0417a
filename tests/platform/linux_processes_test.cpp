// The Linux desktop's process services put together: a started program is found, waited
// for and ended through one object; this program itself is never ended.
#include "platform/host/posix/linux_processes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace kestrix::posix {
namespace {

using platform::access::kQueryInformation;
using platform::access::kTerminate;
using platform::access::kVmRead;

// The argument 7 is the code the child exits with. kWaitIdle from WaitForProcessEnd means that the
// process ended within the 10000 ms.
TEST(LinuxProcessServicesTest, StartedProgramEndsWithItsExitCode) {
  LinuxProcessServices processes;
  platform::StartedProcess started =
      processes.StartProcess(std::string(KESTRIX_TEST_CHILD) + " - 7", "", 1);
  ASSERT_TRUE(started.started) << started.errorCode;
  uint32_t exitCode = 0;
  EXPECT_EQ(processes.WaitForProcessEnd(started.pid, 10000, exitCode), platform::kWaitIdle);
  EXPECT_EQ(exitCode, 7u);
}

TEST(LinuxProcessServicesTest, TerminateNeedsTheRightAndSparesThisProgram) {
  LinuxProcessServices processes;
  platform::StartedProcess started =
      processes.StartProcess(std::string(KESTRIX_TEST_CHILD) + " - wait", "", 1);
  ASSERT_TRUE(started.started);
  // Holds the query right only: enough for the idle check, which reports a live process as idle
  // without waiting, but not to end it.
  platform::ProcessRef reader = processes.OpenProcess(kQueryInformation, started.pid);
  ASSERT_TRUE(reader);
  EXPECT_EQ(processes.WaitForInputIdle(reader, 0), platform::kWaitIdle);
  EXPECT_FALSE(processes.TerminateProcess(reader, 3)) << "no terminate right";

  // This handle does carry the terminate right, so the refusal below is due to the target being
  // this very program.
  platform::ProcessRef self = processes.OpenProcess(kTerminate, processes.CurrentProcessId());
  ASSERT_TRUE(self);
  EXPECT_EQ(processes.CurrentProcessId(), static_cast<uint32_t>(getpid()));
  EXPECT_FALSE(processes.TerminateProcess(self, 1));

  platform::ProcessRef child = processes.OpenProcess(kTerminate | kVmRead, started.pid);
  ASSERT_TRUE(child);
  EXPECT_TRUE(processes.TerminateProcess(child, 3));
  uint32_t exitCode = 0;
  // The code handed to TerminateProcess comes back as the exit code, as if the program had
  // returned 3 itself.
  EXPECT_EQ(processes.WaitForProcessEnd(started.pid, 10000, exitCode), platform::kWaitIdle);
  EXPECT_EQ(exitCode, 3u);
  // The reference outlives the process; a wait through it now fails instead of reporting idle.
  EXPECT_EQ(processes.WaitForInputIdle(child, 0), platform::kWaitFailed) << "gone";
}

TEST(LinuxProcessServicesTest, ThreadPrioritiesAreWin32s) {
  LinuxProcessServices processes;
  // 7 is not one of the Win32 thread priority levels, so it is refused rather than rounded to a
  // near one.
  EXPECT_FALSE(processes.SetThreadPriority(7));
  EXPECT_TRUE(processes.SetThreadPriority(platform::priority::kLowest));
}

}  // namespace
}  // namespace kestrix::posix

// The Windows forms of the simulated desktop's host pieces: the named file lock and the
// starter of real programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/host/named_file_lock.h"
#include "platform/host/process_start.h"
#include "platform/win32/win32_api.h"

namespace kestrix::posix {
namespace {

namespace fs = std::filesystem;

class HostLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("kestrix-host-lock-" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(HostLockTest, ASecondAttemptIsRefusedUntilTheHolderLetsGo) {
  LockAttempt first = TryLockFile("C:\\scripts\\arrays.txt", folder_);
  ASSERT_EQ(first.outcome, LockOutcome::Acquired) << first.error;
  EXPECT_EQ(TryLockFile("C:\\scripts\\arrays.txt", folder_).outcome, LockOutcome::Held);
  EXPECT_EQ(TryLockFile("C:\\scripts\\other.txt", folder_).outcome, LockOutcome::Acquired);
  first.lock.reset();
  EXPECT_EQ(TryLockFile("C:\\scripts\\arrays.txt", folder_).outcome, LockOutcome::Acquired);
}

TEST_F(HostLockTest, NamesNeverBecomePaths) {
  EXPECT_EQ(LockFilePath("..\\..\\x", folder_).parent_path(), folder_);
  EXPECT_NE(LockFilePath("a", folder_), LockFilePath("A", folder_));  // exact names
}

TEST_F(HostLockTest, AFolderThatIsNotThereFailsWithoutAHolder) {
  LockAttempt attempt = TryLockFile("x", folder_ / "missing");
  EXPECT_EQ(attempt.outcome, LockOutcome::Failed);
  EXPECT_EQ(attempt.lock, nullptr);
}

// A console program that ends at once: a windowed child that is ended from outside at
// times keeps the test program from ending under Wine.
TEST(HostProcessStart, StartsAndWaitsForAProgramWithItsExitCode) {
  ProcessStarter starter;
  platform::StartedProcess started = starter.Start("cmd.exe /c exit 7", "");
  ASSERT_TRUE(started.started) << started.errorCode;
  uint32_t code = 0;
  EXPECT_EQ(starter.WaitForExit(started.pid, 10000, code), platform::kWaitIdle);
  EXPECT_EQ(code, 7u);
  EXPECT_FALSE(starter.Terminate(0, 1));
}

TEST(HostProcessStart, FailuresCarryTheSystemsNumbers) {
  ProcessStarter starter;
  EXPECT_EQ(starter.Start("no-such-program-here.exe", "").errorCode, 2u);
  EXPECT_EQ(starter.Start("cmd.exe /c exit 0", "C:\\no\\such\\folder").errorCode, 267u);
  EXPECT_EQ(starter.Start("   ", "").errorCode, 2u);
  uint32_t code = 0;
  EXPECT_EQ(starter.WaitForExit(12345678, 0, code), platform::kWaitFailed);
  EXPECT_EQ(code, 6u);  // not a child of this starter: an invalid handle
}

}  // namespace
}  // namespace kestrix::posix

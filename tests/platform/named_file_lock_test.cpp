// The cross-process named lock: other processes, dead holders, and names as paths.
#include "platform/host/named_file_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

namespace kestrix::posix {
namespace {

namespace fs = std::filesystem;

// The process id in the folder's name keeps test programs that run at the same time apart. A
// forked child inherits folder_ as already set, so parent and child mean the same lock files.
class NamedFileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kestrix-lock-test-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The LockAttempt is a temporary, so a lock gained here is released again before the function
  // returns. Tests may therefore try the same name several times in a row.
  LockOutcome Try(const std::string& name) { return TryLockFile(name, folder_).outcome; }

  // The outcome a forked child gets for the name, told by its exit code.
  LockOutcome TryInChild(const std::string& name) {
    pid_t pid = fork();
    // _exit ends the child at once, without flushing output buffers copied from the parent or
    // running exit handlers. The fixture's TearDown does not run either, so the folder stays for
    // the parent.
    if (pid == 0) _exit(static_cast<int>(Try(name)));
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return static_cast<LockOutcome>(WEXITSTATUS(status));
  }

  fs::path folder_;
};

TEST_F(NamedFileLockTest, HeldLockRefusesOthersUntilReleased) {
  LockAttempt first = TryLockFile("table.txt", folder_);
  ASSERT_EQ(first.outcome, LockOutcome::Acquired);
  ASSERT_NE(first.lock, nullptr);
  // The same process is refused as well as a forked one. Classic fcntl record locks belong to the
  // process and would let it in a second time.
  EXPECT_EQ(Try("table.txt"), LockOutcome::Held);
  EXPECT_EQ(TryInChild("table.txt"), LockOutcome::Held);
  EXPECT_EQ(Try("other.txt"), LockOutcome::Acquired);
  first.lock.reset();
  EXPECT_EQ(TryInChild("table.txt"), LockOutcome::Acquired);
  EXPECT_EQ(Try("table.txt"), LockOutcome::Acquired);
}

TEST_F(NamedFileLockTest, ChildThatDiesHoldingTheLockReleasesIt) {
  // The pipe orders the two processes: the parent tries the lock only after the child has written
  // one byte saying whether it holds it.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    LockAttempt held = TryLockFile("table.txt", folder_);
    char ok = held.outcome == LockOutcome::Acquired ? '1' : '0';
    if (write(pipeFds[1], &ok, 1) != 1) _exit(2);
    pause();  // killed while holding
    _exit(0);
  }
  // The parent gives up its own write end, so if the child dies before writing, read returns 0 and
  // the test fails instead of blocking forever.
  close(pipeFds[1]);
  char ok = 0;
  ASSERT_EQ(read(pipeFds[0], &ok, 1), 1);
  close(pipeFds[0]);
  ASSERT_EQ(ok, '1');
  EXPECT_EQ(Try("table.txt"), LockOutcome::Held);
  kill(pid, SIGKILL);
  // Once waitpid returns, the kernel has closed the dead child's descriptors, so the next attempt
  // cannot race with the release.
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(Try("table.txt"), LockOutcome::Acquired);
}

TEST_F(NamedFileLockTest, OddNamesNeverLeaveTheFolder) {
  // The 5000 letters exceed the 255 bytes Linux allows in a file name, and the last name keeps its
  // zero byte because its length is given, so names cannot simply be used as file names.
  const std::string names[] = {"../x",
                               "../../etc/passwd",
                               "/absolute/name",
                               "a/b/c",
                               "..",
                               "",
                               "x\\y:z",
                               "\xCF\xF0\xE8\xE2\xE5\xF2",
                               std::string(5000, 'n'),
                               std::string("nul\0byte", 8)};
  std::set<fs::path> paths;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    fs::path path = LockFilePath(name, folder_);
    EXPECT_EQ(path.parent_path(), folder_);
    EXPECT_EQ(path.filename().string().rfind("kestrix-lock-", 0), 0u);
    EXPECT_EQ(path, LockFilePath(name, folder_));  // stable, or processes would not meet
    paths.insert(path);
    LockAttempt attempt = TryLockFile(name, folder_);
    EXPECT_EQ(attempt.outcome, LockOutcome::Acquired);
  }
  EXPECT_EQ(paths.size(), std::size(names));  // distinct names do not share a lock
  // Each attempt has released its lock by now, yet its file is still counted: a release leaves the
  // file in place. Equal counts also show that nothing else was created in the folder.
  size_t files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
    EXPECT_TRUE(paths.count(entry.path())) << entry.path();
    ++files;
  }
  EXPECT_EQ(files, paths.size());
}

TEST_F(NamedFileLockTest, MissingFolderFailsRatherThanLooksHeld) {
  // The lock call does not create the folder. A caller must be able to tell this from Held, since
  // waiting for a holder would never help.
  LockAttempt attempt = TryLockFile("table.txt", folder_ / "missing");
  EXPECT_EQ(attempt.outcome, LockOutcome::Failed);
  EXPECT_EQ(attempt.error, ENOENT);
  EXPECT_EQ(attempt.lock, nullptr);
}

// Restores an environment variable after the test changes it.
class EnvironmentGuard {
 public:
  explicit EnvironmentGuard(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  ~EnvironmentGuard() {
    if (saved_)
      setenv(name_, saved_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST_F(NamedFileLockTest, LockFolderIsTheUsersOwnInTheRuntimeOrTemporaryFolder) {
  EnvironmentGuard runtime("XDG_RUNTIME_DIR"), temp("TMPDIR");
  setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
  fs::create_directories(folder_ / "tmp");
  const fs::path ownTemp = folder_ / "tmp" / ("kestrix-" + std::to_string(geteuid()));
  setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  EXPECT_EQ(LockFolder(), folder_ / "kestrix");
  setenv("XDG_RUNTIME_DIR", (folder_ / "missing").c_str(), 1);
  EXPECT_EQ(LockFolder(), ownTemp);
  setenv("XDG_RUNTIME_DIR", "relative", 1);
  EXPECT_EQ(LockFolder(), ownTemp);
  // The first lock makes the folder, closed to other users; the lock files stay inside it.
  unsetenv("XDG_RUNTIME_DIR");
  LockAttempt attempt = TryLockFile("table.txt");
  ASSERT_EQ(attempt.outcome, LockOutcome::Acquired) << attempt.error;
  EXPECT_EQ(fs::status(ownTemp).permissions(), fs::perms::owner_all);
  EXPECT_TRUE(fs::exists(LockFilePath("table.txt", ownTemp)));
}

TEST_F(NamedFileLockTest, FolderInTheWayIsOpenedUpToNobodyOrRefused) {
  const fs::path own = folder_ / "own";
  fs::create_directories(own);
  fs::permissions(own, fs::perms::all);
  EXPECT_EQ(MakeOwnFolder(own), 0);
  EXPECT_EQ(fs::status(own).permissions(), fs::perms::owner_all);
  // A link or a file planted where the folder belongs is not used.
  fs::create_directory_symlink(own, folder_ / "link");
  EXPECT_EQ(MakeOwnFolder(folder_ / "link"), EACCES);
  std::ofstream(folder_ / "file") << "x";
  EXPECT_EQ(MakeOwnFolder(folder_ / "file"), EACCES);
  EXPECT_EQ(MakeOwnFolder(folder_ / "missing" / "deeper"), ENOENT);
}

}  // namespace
}  // namespace kestrix::posix

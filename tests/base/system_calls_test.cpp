// What base asks of the system, through the calls of the system the tests run on: the
// same results on Linux and under Wine.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/executable_path.h"
#include "base/file_paths.h"
#include "base/file_replace.h"
#include "base/local_time.h"
#include "base/win32_errors.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;

TEST(SystemCallsTest, BackslashesSeparateFoldersOnEverySystem) {
  const std::vector<std::pair<std::string, fs::path>> cases = {
      {"logs\\a.txt", fs::path("logs") / "a.txt"},
      {"a\\b\\c.txt", fs::path("a") / "b" / "c.txt"},
      {"a/b.txt", fs::path("a") / "b.txt"},
      {"plain.txt", fs::path("plain.txt")},
      {"\xEF\xE0\xEF\xEA\xE0\\\xF4\xE0\xE9\xEB", fs::path(u8"папка") / u8"файл"},
  };
  for (const auto& [script, expected] : cases) {
    EXPECT_EQ(FileSystemPath(script), expected) << script;
    EXPECT_EQ(FileSystemPath(script).filename(), expected.filename()) << script;
  }
  // The separator a script gets back is the one the file system writes.
  EXPECT_EQ(ScriptPathText(fs::path("a") / "b"), std::string("a") + NativeSeparator() + "b");
}

TEST(SystemCallsTest, ProgramExecutablePathNamesThisTestProgram) {
  const std::string self = ProgramExecutablePath();
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(FileSystemPath(self).filename(), fs::path(KESTRIX_SELF_NAME));
  EXPECT_TRUE(fs::is_regular_file(FileSystemPath(self))) << self;
}

class ZoneTest : public ::testing::Test {
 protected:
  void TearDown() override { SetZone(saved_ ? saved_->c_str() : nullptr); }

  // A zone three hours east of UTC without summer time: "KXT-3" in the TZ form that both
  // the POSIX and the Windows runtime read.
  static void SetZone(const char* zone) {
#ifdef _WIN32
    _putenv_s("TZ", zone ? zone : "");
    _tzset();
#else
    if (zone) {
      setenv("TZ", zone, 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
#endif
  }

 private:
  std::optional<std::string> saved_ =
      std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

TEST_F(ZoneTest, LocalTimeIsTheZonesNotUtc) {
  SetZone("KXT-3");
  const std::tm epoch = LocalTimeOf(0);
  EXPECT_EQ(epoch.tm_year, 70);
  EXPECT_EQ(epoch.tm_mday, 1);
  EXPECT_EQ(epoch.tm_hour, 3);
  const std::tm later = LocalTimeOf(22 * 3600 + 30 * 60);
  EXPECT_EQ(later.tm_mday, 2);
  EXPECT_EQ(later.tm_hour, 1);
  EXPECT_EQ(later.tm_min, 30);
}

class FileErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("kestrix-errors-" + std::to_string(std::time(nullptr)) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

// The numbers a script reads come out the same whether the system reported an errno or its
// own result number.
TEST_F(FileErrorTest, FailuresOfTheFileSystemGiveTheScriptsResultNumbers) {
  std::error_code error;
  EXPECT_EQ(fs::file_size(folder_ / "missing.txt", error), static_cast<uintmax_t>(-1));
  ASSERT_TRUE(error);
  EXPECT_EQ(win32::FromErrorCodeForPath(error, true), win32::kFileNotFound);

  error.clear();
  EXPECT_EQ(fs::file_size(folder_ / "no-folder" / "missing.txt", error),
            static_cast<uintmax_t>(-1));
  ASSERT_TRUE(error);
  EXPECT_EQ(win32::FromErrorCodeForPath(error, false), win32::kPathNotFound);

  // A folder in the target's place refuses the replacement.
  fs::create_directories(folder_ / "taken");
  EXPECT_EQ(ReplaceFileAtomically(folder_ / "taken", "bytes", error), ReplaceOutcome::Failed);
  EXPECT_EQ(win32::FromErrorCodeForPath(error, true), win32::kAccessDenied) << error.message();
}

}  // namespace
}  // namespace kestrix

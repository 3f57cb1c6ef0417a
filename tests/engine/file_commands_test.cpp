// The file and folder commands on a real temporary folder, run as scripts through the
// real runner: the operations, their errorlevels in the system's numbers, the argument
// group and its quoting, and the log lines of file operations.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "base/file_paths.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings as they are on the disk. A file that can't be opened gives an
// empty string, so comparing with a non-empty text also proves that the file exists.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test its own harness and a fresh folder holding two small files, one with a space in
// its name so that quoting matters.
class FileCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder is named after the running test, so tests don't share files; removing it first
    // clears what an interrupted run left behind.
    dir = fs::temp_directory_path() / (std::string("kestrix_files_") + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "a b.txt", std::ios::binary) << "first";
    std::ofstream(dir / "x.txt", std::ios::binary) << "x";
    // The said texts are global and outlive a harness, so they are emptied here for each test.
    UseSay(h);
  }
  void TearDown() override {
    // Gives the owner back the rights a test took away, since a read-only entry can block removal
    // on some systems. The error code turns a folder that can't be opened into an empty range
    // instead of an exception.
    std::error_code ignored;
    for (const auto& e : fs::recursive_directory_iterator(dir, ignored)) {
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(dir);
  }

  // Runs each line followed by "say errorlevel"; the errorlevels.
  std::vector<std::string> Levels(const std::vector<std::string>& lines) {
    // The record is emptied in SetUp only, so a second call in the same test returns the earlier
    // levels followed by its own. A line that sets no errorlevel repeats the level before it.
    std::vector<std::string> script;
    for (const std::string& line : lines) {
      script.push_back(line);
      script.push_back("say errorlevel");
    }
    script.push_back("end_script");
    EXPECT_TRUE(h.Start(script));
    EXPECT_TRUE(h.WaitIdle());
    return SaidTexts();
  }
  // name is code page 1251, as scripts write it; the folder is converted the same way.
  std::string P(const std::string& name) const {
    // The path is not quoted, so a name with a space needs Q. An empty name gives the folder
    // itself with a trailing separator.
    return ScriptPathText(dir) + NativeSeparator() + name;
  }
  std::string Q(const std::string& name) const { return "\"" + P(name) + "\""; }

  EngineHarness h;
  fs::path dir;
};

TEST_F(FileCommandTest, CopyBetweenQuotedPathsNeverOverwrites) {
  // In order: copied, target exists (80), source missing (2), source folder missing (3), and a
  // folder given as the source (5).
  EXPECT_EQ(Levels({"filecopy (" + Q("a b.txt") + " " + Q("c d.txt") + ")",
                    "filecopy (" + Q("a b.txt") + " " + Q("c d.txt") + ")",
                    "filecopy (" + P("missing.txt") + " " + P("m2.txt") + ")",
                    "filecopy (" + P("nofolder/m.txt") + " " + P("m3.txt") + ")",
                    "filecopy (" + P("") + " " + P("m4.txt") + ")"}),
            (std::vector<std::string>{"0", "80", "2", "3", "5"}));
  EXPECT_EQ(ReadBytes(dir / "c d.txt"), "first");
  // A copy keeps the modification time of its source.
  EXPECT_EQ(fs::last_write_time(dir / "c d.txt"), fs::last_write_time(dir / "a b.txt"));
}

TEST_F(FileCommandTest, RenameMovesButNeverReplaces) {
  std::ofstream(dir / "taken.txt") << "kept";
  // An existing target gives 183 here, where filecopy gives 80. The third line fails with 2
  // because the first has already moved x.txt away.
  EXPECT_EQ(Levels({"filerename (" + P("x.txt") + " " + P("y.txt") + ")",
                    "filerename (" + P("y.txt") + " " + P("taken.txt") + ")",
                    "filerename (" + P("x.txt") + " " + P("z.txt") + ")",
                    "filerename (" + Q("a b.txt") + " " + P("plain.txt") + ")"}),
            (std::vector<std::string>{"0", "183", "2", "0"}));
  EXPECT_EQ(ReadBytes(dir / "y.txt"), "x");
  EXPECT_EQ(ReadBytes(dir / "taken.txt"), "kept");
  EXPECT_EQ(ReadBytes(dir / "plain.txt"), "first");
}

TEST_F(FileCommandTest, DeleteRefusesFoldersAndReadOnlyFiles) {
  fs::create_directories(dir / "folder");
  std::ofstream(dir / "locked.txt") << "l";
  // Without the owner's write permission the file counts as read-only.
  fs::permissions(dir / "locked.txt", fs::perms::owner_write, fs::perm_options::remove);
  // Six lines give six levels: the fifth, 5, is left over from the read-only file, as set doesn't
  // touch errorlevel.
  EXPECT_EQ(Levels({"filedelete (" + P("x.txt") + ")", "filedelete (" + P("x.txt") + ")",
                    "filedelete (" + P("folder") + ")", "filedelete (" + P("locked.txt") + ")",
                    "set $f a b.txt", "filedelete (\"" + P("$f") + "\")"}),
            (std::vector<std::string>{"0", "2", "5", "5", "5", "0"}));
  EXPECT_FALSE(fs::exists(dir / "x.txt"));
  EXPECT_TRUE(fs::exists(dir / "locked.txt"));
  EXPECT_FALSE(fs::exists(dir / "a b.txt")) << "variables in a quoted path are replaced";
}

TEST_F(FileCommandTest, FoldersAreCreatedWithTheirParentsAndRemovedOnlyWhenEmpty) {
  // Creating a folder that exists succeeds. sub can't be removed while deeper is in it (145), a
  // file is no folder (267), and a missing parent gives 3 where a missing last part gives 2.
  EXPECT_EQ(Levels({"dircreate (" + P("sub\\deeper") + ")", "dircreate (" + P("sub") + ")",
                    "dircreate (" + P("x.txt/inside") + ")", "dirremove (" + P("sub") + ")",
                    "dirremove (" + P("sub\\deeper") + ")", "dirremove (" + P("sub\\deeper") + ")",
                    "dirremove (" + P("x.txt") + ")", "dirremove (" + P("no/such") + ")"}),
            (std::vector<std::string>{"0", "0", "2", "145", "0", "2", "267", "3"}));
  EXPECT_TRUE(fs::is_directory(dir / "sub"));
  EXPECT_FALSE(fs::exists(dir / "sub" / "deeper"));
}

TEST_F(FileCommandTest, AttributesFollowPlusAndMinusBeforeTheirLetters) {
  auto ownerWrite = [&] {
    return (fs::status(dir / "x.txt").permissions() & fs::perms::owner_write) != fs::perms::none;
  };
  EXPECT_EQ(Levels({"filesetattr (" + P("x.txt") + " +r -h)"}), std::vector<std::string>{"0"});
  EXPECT_FALSE(ownerWrite());
  Levels({"filesetattr (" + P("x.txt") + " r)"});
  EXPECT_FALSE(ownerWrite()) << "a letter without a sign changes nothing";
  Levels({"filesetattr (" + P("x.txt") + " -R)"});
  EXPECT_TRUE(ownerWrite());
  // Three earlier calls have already left their levels in the record, so only the last one belongs
  // to this line.
  EXPECT_EQ(Levels({"filesetattr (" + P("none.txt") + " +r)"}).back(), "2");
}

TEST_F(FileCommandTest, SetDateTakesTheDateAndTimeOrChangesNothing) {
  // A word that is no date and a day that February doesn't have both give 87.
  EXPECT_EQ(Levels({"filesetdate (" + P("x.txt") + " 02.03.2021 13:14:15)",
                    "filesetdate (" + P("a b.txt") + " tomorrow)",
                    "filesetdate (" + P("a b.txt") + " 31.02.2021)"}),
            (std::vector<std::string>{"0", "87", "87"}));
  std::tm t{};
  // tm counts months from 0 and years from 1900, so 2 and 121 mean March 2021: the script's date
  // is read day first.
  t.tm_mday = 2, t.tm_mon = 2, t.tm_year = 121, t.tm_hour = 13, t.tm_min = 14, t.tm_sec = 15;
  // Lets mktime work out daylight saving itself, as the script's time is local.
  t.tm_isdst = -1;
  auto expected =
      fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&t)));
  EXPECT_EQ(fs::last_write_time(dir / "x.txt"), expected);
  EXPECT_NE(fs::last_write_time(dir / "a b.txt"), expected);
}

TEST_F(FileCommandTest, WithoutAClosedGroupNothingHappens) {
  // The first line sets errorlevel to 2 and the other three leave it there; a deletion that went
  // through would show as 0.
  EXPECT_EQ(Levels({"filedelete (" + P("missing") + ")", "filedelete " + P("x.txt"),
                    "filedelete (" + P("x.txt"), "filedelete ( )"}),
            (std::vector<std::string>{"2", "2", "2", "2"}));
  EXPECT_TRUE(fs::exists(dir / "x.txt"));
}

TEST_F(FileCommandTest, FileOperationsAreLoggedWhenEventLoggingIsOn) {
  Levels({"filedelete (" + P("missing") + ")", "log on", "filedelete (" + P("missing") + ")",
          "filecopy (" + P("x.txt") + " " + P("x2.txt") + ")"});
  std::vector<std::string> logged;
  for (const HostEvent& e : h.host.Events()) {
    if (e.step == "log") logged.push_back(e.caption + ": " + e.text);
  }
  // The first deletion ran before "log on", so three operations leave two log lines.
  EXPECT_EQ(logged, (std::vector<std::string>{"filedelete: There is no such file.",
                                              "filecopy: The operation succeeded."}));
  h.options.logFileOperations = false;
  // The host keeps the events of earlier runs, so the test compares counts instead of expecting an
  // empty log.
  size_t before = h.host.Texts("log").size();
  Levels({"log on", "filedelete (" + P("missing") + ")"});
  EXPECT_EQ(h.host.Texts("log").size(), before);
}

TEST_F(FileCommandTest, NamesAreCodePage1251InScriptsAndUtf8OnTheDisk) {
  std::ofstream(dir / fs::path(u8"\u0444\u0430\u0439\u043b.txt")) << "cyrillic";
  const std::string name1251 = "\xF4\xE0\xE9\xEB";  // the same name in code page 1251
  EXPECT_EQ(Levels({"filecopy (" + P(name1251 + ".txt") + " " + P(name1251 + "2.txt") + ")"}),
            std::vector<std::string>{"0"});
  // Looking the copy up by its Unicode name shows that the target's name was converted as well as
  // the source's.
  EXPECT_EQ(ReadBytes(dir / fs::path(u8"\u0444\u0430\u0439\u043b2.txt")), "cyrillic");
}

}  // namespace
}  // namespace kestrix::testing

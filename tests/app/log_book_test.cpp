// The log: the line formats, the trimming of pages, the file's rotation at its limit and
// the failure latch.
#include "app/log_book.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/engine_harness.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;

const LogTime kNoon{12, 5, 1, 250};

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LogFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("kestrix-log-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path LogPath() const { return folder_ / "kestrix.log"; }
  fs::path folder_;
};

TEST(LogLineFormat, ModesCommandWordsAndEmptyTexts) {
  struct Case {
    uint16_t mode;
    const char* scriptName;
    const char* commandWord;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {0, "3", "", "hello", "12:05:01 3 (farm.txt, 17): hello"},
      {16, "3", "", "hello", "12:05:01.250 3 (farm.txt, 17): hello"},
      {1, "3", "", "hello", "3 (farm.txt, 17): hello"},
      {6, "3", "", "hello", "12:05:01  (17): hello"},
      {15, "3", "", "hello", "hello"},
      {31, "3", "", "hello", ": hello"},
      {2, "3", "", "hello", "12:05:01  (farm.txt, 17): hello"},
      {8, "3", "", "hello", "12:05:01 3 (farm.txt): hello"},
      {12, "3", "", "hello", "12:05:01 3: hello"},
      {0, "3", "size", "640 480", "12:05:01 3 (farm.txt, 17): size - 640 480"},
      {15, "3", "size", "640 480", "size - 640 480"},
      {0, "^2", "", "in a procedure", "12:05:01 ^2 (farm.txt, 17): in a procedure"},
      {0, "3", "size", "", ""},
  };
  for (const Case& c : cases) {
    ScriptLogLine line{kNoon, c.mode, c.scriptName, "farm.txt", 17, c.commandWord, c.text};
    EXPECT_EQ(FormatScriptLogLine(line), c.expected) << "mode " << c.mode;
  }
}

TEST(LogLineFormat, TimesAndSystemLines) {
  EXPECT_EQ(LongTimeText({9, 0, 7, 5}), "9:00:07");
  EXPECT_EQ(FullTimeText({9, 0, 7, 5}), "09:00:07.005");
  EXPECT_EQ(FormatSystemLogLine({23, 59, 59, 999}, "Plugin loaded: a.so"),
            "23:59:59 : Plugin loaded: a.so");
}

// The runner's fields: its file without the folder, its line plus the offset, and a
// procedure runner's lines on its caller's page under its own name.
TEST(LogLineFormat, RunnerFieldsAndProcedurePages) {
  testing::EngineHarness h;
  TScanThread& caller = h.Runner(2);
  caller.SetFileName("C:\\scripts\\farm.txt");
  caller.LineIndex = 10;
  caller.LogLineOffset = 7;
  EXPECT_EQ(FormatScriptLogLine(ScriptLogLineOf(caller, "", "hello", kNoon)),
            "12:05:01 " + caller.ScriptName + " (farm.txt, 17): hello");
  EXPECT_EQ(LogPageOwner(caller), caller.ScriptName);

  TScanThread& procedure = h.Runner(5);
  procedure.IsProcedureRunner = true;
  procedure.CallerRunner = &caller;
  procedure.ScriptName = "^" + caller.ScriptName;
  LogBook book{fs::path()};
  book.WriteScriptLine(procedure, "", "from the procedure", kNoon);
  ASSERT_EQ(book.Page(caller.ScriptName).lines().size(), 1u);
  EXPECT_EQ(book.Page(caller.ScriptName).lines()[0].find("^" + caller.ScriptName + " ("), 9u);
  EXPECT_TRUE(book.Page("^" + caller.ScriptName).lines().empty());
}

// A script whose log level is 0 writes nothing, while the program's own lines still
// reach the page and the next script line is a script line again.
TEST(LogBookTest, SystemLinesIgnoreTheLogLevelAndDoNotLeak) {
  testing::EngineHarness h;
  TScanThread& runner = h.Runner(1);
  runner.SetFileName("a.txt");
  LogBook book{fs::path()};
  book.AddScriptPage(runner.ScriptName);
  runner.LogEnabled = 0;
  book.WriteScriptLine(runner, "", "silenced", kNoon);
  book.WriteSystemLine("hot key failed", kNoon, runner.ScriptName);
  runner.LogEnabled = 1;
  book.WriteScriptLine(runner, "", "spoken", kNoon);
  const std::vector<std::string> expected = {
      "12:05:01 : hot key failed", "12:05:01 " + runner.ScriptName + " (a.txt, 0): spoken"};
  EXPECT_EQ(book.Page(LogBook::kCommonPage).lines(), expected);
  const std::vector<std::string> page = book.Page(runner.ScriptName).lines();
  ASSERT_EQ(page.size(), 3u);
  EXPECT_EQ(page[0], runner.ScriptName);  // a script page starts with the script's number
}

// The text of the page is cut after the first line break at or after its middle
// character, so lines of unequal length move the cut away from the middle line.
TEST(LogPageTest, TheLineThatWouldBeThe1025thTrimsAtTheMiddleCharacter) {
  LogPageLines page;
  std::vector<std::string> written;
  for (size_t i = 0; i < LogPageLines::kLineLimit; ++i) {
    written.push_back((i < 100 ? std::string(200, 'a') : std::string("b")) + std::to_string(i));
    EXPECT_FALSE(page.Append(written.back()));
  }
  EXPECT_EQ(page.lines().size(), 1024u);
  const std::string before = page.Text();
  EXPECT_TRUE(page.Append("the new line"));
  // The middle (1-based) character of the old text, and the line break at or after it.
  const size_t breakAt = before.find("\r\n", before.size() / 2 - 1);
  std::string expected = before.substr(breakAt + 2) + "the new line\r\n";
  EXPECT_EQ(page.Text(), expected);
  // About 50 long lines of the first 100 go, and nothing of the short ones.
  ASSERT_FALSE(page.lines().empty());
  EXPECT_EQ(page.lines().front().substr(0, 200), std::string(200, 'a'));
  EXPECT_GT(page.lines().size(), 900u);
}

TEST(LogPageTest, EqualLinesKeepTheirLaterHalf) {
  LogPageLines page;
  for (int i = 0; i < 1025; ++i) page.Append("line " + std::to_string(1000 + i));
  // 1024 lines of 11 characters: the middle is character 5632, the break of line 512
  // (counted from 0) is the first at or after it.
  ASSERT_EQ(page.lines().size(), 512u);
  EXPECT_EQ(page.lines().front(), "line 1513");
  EXPECT_EQ(page.lines().back(), "line 2024");
}

TEST(LogFileLimit, MegabytesAreCountedIn64Bits) {
  LogFile file{fs::path()};
  struct Case {
    int64_t megabytes, bytes;
  };
  for (const Case& c : {Case{10, 10485760}, Case{0, 0}, Case{-5, 0}, Case{2048, 2147483648},
                        Case{2147483647, 2251799812636672}}) {
    file.SetLimitMb(c.megabytes);
    EXPECT_EQ(file.LimitBytes(), c.bytes) << c.megabytes;
  }
}

// Lines of 1000 bytes: the file passes 1 MB and a block after 1049 lines; the common page
// trims at line 1025 (keeping 512 lines) and again at line 1538, and only the second trim
// finds the file too big.
TEST_F(LogFolder, TheFileRotatesAtATrimPastTheLimitReplacingTheOldBackup) {
  std::ofstream(folder_ / "kestrix.log.bak") << "an older backup";
  LogBook book(LogPath());
  book.SetFileLogging(true);
  book.SetLimitMb(1);
  const std::string body(998, 'x');
  for (int i = 1; i <= 1537; ++i) book.Write(body, "");
  EXPECT_EQ(ReadBytes(folder_ / "kestrix.log.bak"), "an older backup");
  EXPECT_EQ(fs::file_size(LogPath()), 1537u * 1000);
  book.Write(body, "");  // line 1538: a trim
  EXPECT_EQ(fs::file_size(folder_ / "kestrix.log.bak"), 1538u * 1000);
  EXPECT_EQ(fs::file_size(LogPath()), 0u);
  book.Write("after", "");
  EXPECT_EQ(ReadBytes(LogPath()), "after\r\n");
  EXPECT_FALSE(book.file().Failed());
}

TEST_F(LogFolder, NoLimitNeverRotatesAndAnExistingFileIsAppendedTo) {
  std::ofstream(LogPath(), std::ios::binary) << "earlier run\r\n";
  LogBook book(LogPath());
  book.SetFileLogging(true);
  book.SetLimitMb(0);
  for (int i = 0; i < 2100; ++i) book.Write(std::string(998, 'y'), "");
  EXPECT_FALSE(fs::exists(folder_ / "kestrix.log.bak"));
  EXPECT_EQ(fs::file_size(LogPath()), 13u + 2100u * 1000);
  EXPECT_EQ(ReadBytes(LogPath()).substr(0, 13), "earlier run\r\n");
}

TEST_F(LogFolder, FileLoggingOffWritesNoFile) {
  LogBook book(LogPath());
  book.Write("only on the page", "");
  EXPECT_FALSE(fs::exists(LogPath()));
  EXPECT_EQ(book.Page("").lines().size(), 1u);
}

// A folder stands where the file should be: the note once, the pages go on.
TEST_F(LogFolder, AFailedWriteIsNotedOnceAndTheFileIsAbandoned) {
  fs::create_directories(LogPath());
  LogBook book(LogPath());
  book.SetFileLogging(true);
  book.AddScriptPage("4");
  for (const char* text : {"one", "two", "three"}) book.Write(text, "4");
  const std::vector<std::string> common = {"one", LogBook::kWriteFailedNote, "two", "three"};
  EXPECT_EQ(book.Page("").lines(), common);
  const std::vector<std::string> script = {"4", "one", "two", "three"};
  EXPECT_EQ(book.Page("4").lines(), script);
  EXPECT_TRUE(book.file().Failed());
  EXPECT_TRUE(fs::is_directory(LogPath()));
}

TEST_F(LogFolder, PagesAreClearedAndSavedInTheirOwnForm) {
  LogBook book(LogPath());
  book.AddScriptPage("7");
  book.Write("first", "7");
  book.Write("second", "");
  ASSERT_TRUE(book.SavePage("7", folder_ / "page.txt"));
  EXPECT_EQ(ReadBytes(folder_ / "page.txt"), "7\r\nfirst\r\n");
  book.ClearPage("");
  EXPECT_TRUE(book.Page("").lines().empty());
  EXPECT_EQ(book.Page("7").lines().size(), 2u);
  book.ClearAllPages();
  EXPECT_TRUE(book.Page("7").lines().empty());
  EXPECT_FALSE(book.SavePage("", folder_ / "no such folder" / "page.txt"));
}

}  // namespace
}  // namespace kestrix

// Script files: 1251 text with CR LF, atomic saves with back-ups, names relative to the
// program's folder, the delay in a name, the recent files; and the window's load and
// save commands.
#include "app/ui/script_files.h"
#include <QTabBar>
#include "base/cp1251.h"

#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

namespace fs = std::filesystem;

// Tests the helpers for names, recent files, rich text and back-ups on their own first, without a
// window, and then loading and saving through the window. The window tests put raw bytes in the
// fixture's folder and compare whole files, so that a change of encoding or line ends shows. File
// names the window will ask for are queued in files before the call that asks, and its messages
// are collected in boxes.
TEST(ScriptFileNamesTest, LineDelayFromTheName) {
  // The delay is the part between the last two dots of the bare file name: "x.1.5.txt" gives 5.
  // Without such a part the given default, 77, is kept, and dots in a folder's name do not count.
  // A part that is no number, such as "b" or an empty one, gives 100.
  struct Case {
    const char* name;
    const char* delay;
  } cases[] = {
      {"fish.250.txt", "250"}, {"fish.txt", "77"},          {"a.b.txt", "100"},
      {"fish", "77"},          {"Scripts\\x.1.5.txt", "5"}, {"dir.5\\plain.txt", "77"},
      {"f.-20.txt", "-20"},    {"f..txt", "100"},
  };
  for (const Case& c : cases) EXPECT_EQ(LineDelayFromFileName(c.name, "77"), c.delay) << c.name;
}

TEST(ScriptFileNamesTest, NamesInsideTheProgramFolderAreKeptRelative) {
  EXPECT_EQ(RelativeScriptName("/opt/kx/", "/opt/kx/Scripts/a.txt"), Native("Scripts/a.txt"));
  EXPECT_EQ(RelativeScriptName("/opt/kx/", "/OPT/KX/b.txt"), "b.txt") << "case is ignored";
  EXPECT_EQ(RelativeScriptName("/opt/kx/", "/opt/kxother/c.txt"), Native("/opt/kxother/c.txt"));
  EXPECT_EQ(ResolveScriptPath("/opt/kx/", "Scripts\\a.txt"), fs::path("/opt/kx/Scripts/a.txt"));
  EXPECT_EQ(ResolveScriptPath("/opt/kx/", "/srv/other/b.txt"), fs::path("/srv/other/b.txt"));
  EXPECT_TRUE(IsAbsoluteName("C:\\x.txt"));
  EXPECT_TRUE(IsAbsoluteName("\\\\server\\x.txt"));
  EXPECT_FALSE(IsAbsoluteName("Scripts\\x.txt"));
}

// Names written with either separator (backslashes by older versions, slashes by Qt) are
// read, shown and stored with this system's.
TEST(ScriptFileNamesTest, NamesTakeThisSystemsSeparators) {
  struct Case {
    std::string given, stored;
  } cases[] = {
      {"Scripts\\autosaved_2.txt", "Scripts/autosaved_2.txt"},
      {"/opt/kx/Scripts\\a.txt", "Scripts/a.txt"},
      {"a\\b\\c.txt", "a/b/c.txt"},
      {"Scripts/plain.txt", "Scripts/plain.txt"},
      {"/opt/kx\\Scripts/b.txt", "Scripts/b.txt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RelativeScriptName("/opt/kx/", c.given), Native(c.stored)) << c.given;
  std::vector<std::string> recent{Native("Scripts/a.txt")};
  AddRecentFile(recent, "/opt/kx/", "Scripts\\A.txt");
  AddRecentFile(recent, "/opt/kx/", "Scripts/A.txt");
  EXPECT_EQ(recent, std::vector<std::string>{Native("Scripts/A.txt")}) << "one entry for one file";
}

TEST(ScriptFileNamesTest, RecentFilesHoldTenWithoutCaseDuplicates) {
  std::vector<std::string> recent;
  // Adds s0 to s11, newest first. Ten fit, so s0 and s1 drop out and s2 is the oldest left.
  for (int i = 0; i < 12; ++i) AddRecentFile(recent, "/p/", "/p/s" + std::to_string(i) + ".txt");
  ASSERT_EQ(recent.size(), 10u);
  EXPECT_EQ(recent.front(), "s11.txt");
  // Matches the stored "s5.txt" apart from case, so it replaces that entry and moves to the front
  // in its new spelling; the size stays 10.
  AddRecentFile(recent, "/p/", "S5.TXT");
  EXPECT_EQ(recent.size(), 10u);
  EXPECT_EQ(recent.front(), "S5.TXT");
  EXPECT_EQ(std::count_if(recent.begin(), recent.end(),
                          [](const std::string& r) { return EqualsNoCase1251(r, "s5.txt"); }),
            1);
}

TEST(RtfTextTest, ParagraphsEscapesAndTablesBecomePlainText) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0;}"
      "\\f0 set #a 1\\par msg \\'cf\\'f0\\'e8\\par {\\*\\generator x;}\\u1071?\\par}";
  EXPECT_EQ(RtfToPlainText(rtf),
            "set #a 1\r\nmsg " + Utf8ToCp1251("При") + "\r\n" + Utf8ToCp1251("Я") + "\r\n");
}

TEST(BackUpTest, ASecondBackUpInTheSameSecondKeepsTheFirst) {
  // The process number keeps test runs at the same time apart; a folder left by an earlier run is
  // removed first.
  const fs::path folder =
      fs::temp_directory_path() / ("kestrix-backup-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  const fs::path file = folder / "s.txt";
  std::tm when{};
  // Years count from 1900 and months from 0, so 126 and 11 mean December 2026, which gives
  // "261221" in the back-up's name.
  when.tm_year = 126;
  when.tm_mon = 11;
  when.tm_mday = 21;
  when.tm_hour = 1;
  when.tm_min = 2;
  when.tm_sec = 3;
  WriteBytes(file, "first");
  BackUpScriptFile(file, when);
  WriteBytes(file, "second");
  // The same time leads to the same back-up name, which is already taken by "first".
  BackUpScriptFile(file, when);
  EXPECT_EQ(ReadBytes(folder / "Backup" / "s 261221 010203.txt"), "first");
  EXPECT_EQ(ReadBytes(file), "second") << "left in place, to be overwritten by the save";
  BackUpScriptFile(folder / "missing.txt", when);  // nothing to move, nothing fails
  fs::remove_all(folder);
}

class ScriptFilesTest : public UiTest {};

// The box names the file and the system's reason, and the edit stays unsaved.
TEST_F(ScriptFilesTest, AFailedWriteIsReportedWithItsReasonAndTheScriptStaysUnsaved) {
  WriteBytes(Folder() + "Scripts/blocker", "a file where a folder should be");
  fs::create_directories(Folder() + "Scripts/folder.txt");
  struct Case {
    const char* name;
    std::errc reason;
  } cases[] = {{"Scripts/blocker/inner.txt", std::errc::not_a_directory},
               {"Scripts/folder.txt", std::errc::is_a_directory}};
  Open();
  QTest::keyClicks(Editor(), "text");
  for (const Case& c : cases) {
    boxes.clear();
    files.push_back(Utf8ToCp1251(Folder()) + c.name);
    window->btSaveClick();
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].caption, "Kestrix Error Message");
    EXPECT_NE(boxes[0].text.find(c.name), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(std::make_error_code(c.reason).message()), std::string::npos)
        << boxes[0].text;
    EXPECT_TRUE(window->editor().Modified());
  }
}

TEST_F(ScriptFilesTest, LoadAndSaveKeepCyrillicTextByteForByte) {
  const std::string bytes = Utf8ToCp1251("set $a Привет, мир\r\nmsg Ёлка\r\n\r\nend_script\r\n");
  WriteBytes(Folder() + "Scripts/greet.250.txt", bytes);
  Open();
  ASSERT_TRUE(window->LoadScriptFile(Utf8ToCp1251(Folder()) + "Scripts/greet.250.txt"));
  EXPECT_EQ(Runner(0).FileName(), Native("Scripts/greet.250.txt")) << "stored relative";
  EXPECT_EQ(Find<QLineEdit>("edPause")->text(), "250");
  EXPECT_EQ(Editor()->toPlainText(), "set $a Привет, мир\nmsg Ёлка\n\nend_script");
  EXPECT_EQ(window->recentFiles(), std::vector<std::string>{Native("Scripts/greet.250.txt")});
  EXPECT_EQ(Find<QTabBar>("tScriptDesc")->tabText(0), "0: greet.250");

  window->miSaveClick();
  EXPECT_EQ(ReadBytes(Folder() + "Scripts/greet.250.txt"), bytes);
  // The old file went to Backup under a time-stamped name.
  int backups = 0;
  for (const auto& entry : fs::directory_iterator(Folder() + "Scripts/Backup")) {
    EXPECT_EQ(ReadBytes(entry.path()), bytes);
    EXPECT_EQ(entry.path().extension(), ".txt");
    ++backups;
  }
  EXPECT_EQ(backups, 1);
  for (const auto& entry : fs::directory_iterator(Folder() + "Scripts")) {
    EXPECT_NE(entry.path().extension(), ".kxtmp") << "no temporary file is left";
  }
}

TEST_F(ScriptFilesTest, AFileThatCannotBeReadIsReportedAndTheEditorKeepsItsText) {
  Open();
  window->editor().SetLines({"keep me"});
  EXPECT_FALSE(window->LoadScriptFile("Scripts\\missing.txt"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Kestrix Error Message");
  // Searching backwards from position 0 finds the text only at the very start, so this checks how
  // the message begins and leaves the rest open.
  EXPECT_EQ(boxes[0].text.rfind(Utf8ToCp1251("Не могу загрузить скрипт") + "\r", 0), 0u);
  EXPECT_EQ(window->editor().Lines(), std::vector<std::string>{"keep me"});
}

TEST_F(ScriptFilesTest, SaveWithoutANameAsksForOneAndSavesAnotherTabFromItsRunner) {
  Open();
  window->editor().SetLines({"line of tab 0"});
  window->AddTab(std::nullopt);
  files.push_back(Utf8ToCp1251(Folder()) + "Scripts/zero.txt");
  window->SaveScript(0);  // tab 0 is not shown: its text is in its runner
  EXPECT_EQ(ReadBytes(Folder() + "Scripts/zero.txt"), "line of tab 0\r\n");
  EXPECT_EQ(Runner(0).FileName(), Native("Scripts/zero.txt"));
}

TEST_F(ScriptFilesTest, SaveScriptsOnRunGivesAnUnnamedScriptItsAutosavedFile) {
  Open();
  window->options().saveScriptsOnRun = true;
  QTest::keyClicks(Editor(), "end_script");
  Start()->click();
  EXPECT_EQ(Runner(0).FileName(), Native("Scripts/autosaved_0.txt"));
  EXPECT_EQ(ReadBytes(Folder() + "Scripts/autosaved_0.txt"), "end_script\r\n");
}

TEST_F(ScriptFilesTest, RichTextFilesLoadAsTheirPlainText) {
  // The name ends in .txt, so the rich text has to be recognised by its content.
  WriteBytes(Folder() + "Scripts/rich.txt",
             "{\\rtf1\\ansi{\\fonttbl{\\f0 X;}}set #a 1\\par wait 5\\par}");
  Open();
  ASSERT_TRUE(window->LoadScriptFile("Scripts\\rich.txt"));
  EXPECT_EQ(window->editor().Lines(), (std::vector<std::string>{"set #a 1", "wait 5"}));
}

}  // namespace
}  // namespace kestrix::ui::testing

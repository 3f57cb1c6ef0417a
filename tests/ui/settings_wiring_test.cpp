// The settings file read into the real main window at start-up and written at shutdown,
// and the window's side of load_script and exit.
#include <QMenu>
#include <QTableWidget>
#include <cstdlib>
#include <map>

#include "app/settings_apply.h"
#include "app/settings_ini.h"
#include "app/ui/settings_hooks.h"
#include "base/executable_path.h"
#include "base/message_catalog.h"
#include "environment.h"
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

namespace fs = std::filesystem;

// Starts the real window on ini files written into the fixture's temporary folder and checks what
// start-up makes of them in options, tabs, menus and editor text. Most tests write the file, open
// the window through OpenWithSettings, and then either look at the window or close it and read the
// file back. The lines that IniSettingsHooks reports are collected in logged, so a test can tell a
// quiet start from one with rejected values. The message language and the environment are shared
// by the whole process, so what a test changes there is put back.
class SettingsWiringTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    languageBase_ = MessageCatalog::LanguageBase();
  }
  // The language the file chooses is global: the next test starts from the built-in one.
  void TearDown() override {
    // The base class destroys the window here, while settings still exists. Left to the
    // destructors, the hooks of this class would go before the window that holds a pointer to
    // them.
    UiTest::TearDown();
    MessageCatalog::SetLanguageBase(languageBase_);
  }

  // The name start-up looks for in the program's folder when no /i parameter gives another path.
  fs::path IniPath() const { return fs::path(Folder()) / "kestrix.ini"; }
  void WriteIni(const std::string& text) { WriteBytes(IniPath(), text); }
  void WriteScript(const std::string& name, const std::string& text) {
    WriteBytes(fs::path(Folder()) / "Scripts" / name, text);
  }
  // Open builds the new window before it drops the old one, so a test that starts twice resets
  // window first to keep the two from overlapping.
  TfmMain& OpenWithSettings(std::vector<std::string> parameters = {}) {
    return Open(std::move(parameters), &settings);
  }
  // The editor holds the selected tab's text only; the text of another tab is read from its
  // runner's LinesSnapshot.
  std::vector<std::string> EditorLines() { return window->editor().Lines(); }

  // Not cleared by a second start within a test: it gathers the lines of every window the test
  // opens.
  std::vector<std::string> logged;
  IniSettingsHooks settings{[this](const std::string& line) { logged.push_back(line); }};

 private:
  uint16_t languageBase_ = 0;
};

TEST_F(SettingsWiringTest, StartUpAppliesTheFileToControlsAndOptions) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    std::function<bool(TfmMain&)> applied;
  };
  const std::vector<Case> cases = {
      {"Kestrix", "StopUnknownCommand", "0",
       [](TfmMain& w) { return !w.runnerOptions().stopOnUnknownCommand; }},
      {"Kestrix", "OutputMessagesTo", "1",
       [](TfmMain& w) { return w.runnerOptions().output == MessageOutput::Hint; }},
      {"Kestrix", "ShowAllWindows", "1",
       [](TfmMain& w) { return w.runnerOptions().showAllWindows.load(); }},
      {"Kestrix", "ShowRuningScript", "1",
       [](TfmMain& w) { return w.options().showRunningScripts; }},
      {"Kestrix", "MoveMouseBack", "0", [](TfmMain& w) { return !w.mouseOptions().moveMouseBack; }},
      {"Kestrix", "Fl", "23600", [](TfmMain& w) { return w.aboutShownVersion() == 23600; }},
      {"Client", "Number", "3", [](TfmMain& w) { return w.runnerOptions().clientVersion == 3; }},
      {"Kestrix", "ShowStat", "65",  // hits and coordinates
       [](TfmMain& w) {
         return w.charPanel().titleItem(0)->isChecked() &&
                w.charPanel().titleItem(6)->isChecked() && w.charPanel().ShowStatBits() == 65;
       }},
      {"Kestrix", "TypeCharParamsForm", "32",  // the last objects alone
       [](TfmMain& w) {
         return w.charPanel().FormType() == 32 &&
                !w.charPanel().valuesPanel()->isVisibleTo(&w.charPanel());
       }},
      {"Screen_saver", "Jpg_quality", "40",
       [](TfmMain& w) { return w.runnerOptions().jpegQuality == 40; }},
      {"LoggingErrors", "FileOpError", "0",
       [](TfmMain& w) { return !w.runnerOptions().logFileOperations; }},
      {"Script", "ScriptDelayDef", "250",
       [](TfmMain& w) {
         return w.defaultLineDelay() == "250" && w.runnerOptions().LineDelayText() == "250";
       }},
      {"Script", "MouseClickDelay", "33",
       [](TfmMain& w) { return w.runnerOptions().mouseClicksDelay == 33; }},
      {"Script", "SaveScriptsOnExit", "0",
       [](TfmMain& w) { return !w.options().saveScriptsOnExit; }},
      {"Script", "ScriptPriority", "0", [](TfmMain& w) { return w.ScriptPriority() == 0; }},
      {"Kestrix", "FindImagePos", "10,20,300,150",
       [](TfmMain& w) { return w.capturePreview().Placement() == "10,20,300,150"; }},
      {"LastScripts", "Line_0", "Scripts\\old.txt",
       [](TfmMain& w) {
         QMenu* reopen = w.findChild<QMenu*>("miReOpen");
         return w.recentFiles() == std::vector<std::string>{Native("Scripts/old.txt")} && reopen &&
                reopen->actions().size() == 1;
       }},
      {"ScriptTemplate", "line0", "\"wait 1\"",
       [](TfmMain& w) { return w.scriptTemplate() == std::vector<std::string>{"wait 1"}; }},
  };
  std::string text;
  for (const Case& c : cases) {
    text += std::string("[") + c.section + "]\r\n" + c.key + "=" + c.value + "\r\n";
  }
  WriteIni(text);
  TfmMain& w = OpenWithSettings();
  for (const Case& c : cases) EXPECT_TRUE(c.applied(w)) << c.section << " " << c.key;
  EXPECT_TRUE(logged.empty());
  EXPECT_EQ(EditorLines(), std::vector<std::string>{"wait 1"}) << "tab 0 starts with the template";
  // The program's folder, with its separator, is where bare script names are found.
  EXPECT_EQ(w.runnerOptions().ProgramFolder(), Folder());
  EXPECT_TRUE(fs::is_directory(fs::path(Folder()) / "Scripts"));
}

TEST_F(SettingsWiringTest, TheMainWindowGoesWhereTheFileSaysOnlyWhenAskedTo) {
  WriteIni("[Kestrix]\r\nSaveWinPosition=4\r\nTop=30\r\nLeft=40\r\n");
  OpenWithSettings();
  // Top is y and Left is x, so Top=30 and Left=40 give the point (40, 30).
  EXPECT_EQ(window->pos(), QPoint(40, 30));
  window.reset();
  WriteIni("[Kestrix]\r\nSaveWinPosition=4\r\nTop=-5\r\nLeft=40\r\n");
  OpenWithSettings();
  // Left=40 is valid by itself, but Top=-5 rejects the pair, so x must not become 40 either.
  EXPECT_NE(window->pos().x(), 40) << "a negative position leaves the form's placement";
}

TEST_F(SettingsWiringTest, RememberedTabsAreReopenedWithTheirDelays) {
  WriteScript("a.txt", "say a\r\n");
  WriteScript("b.txt", "say b\r\n");
  WriteIni(
      "[Script]\r\nLast_script0=Scripts\\a.txt\r\nScript_delay0=70\r\n"
      "Last_script3=Scripts\\b.txt\r\nScript_delay3=40\r\nCurrent_script=1\r\n");
  OpenWithSettings();
  EXPECT_EQ(window->TabNumbers(), (std::vector<int>{0, 3}));
  EXPECT_EQ(window->SelectedNumber(), 3) << "Current_script is a tab index";
  EXPECT_EQ(EditorLines(), std::vector<std::string>{"say b"});
  EXPECT_EQ(*Runner(0).LinesSnapshot(), std::vector<std::string>{"say a"});
  EXPECT_EQ(Runner(0).LineDelay.Get(), "70");
  EXPECT_EQ(Runner(3).FileName(), Native("Scripts/b.txt")) << "an older file's backslash, native";
  EXPECT_TRUE(window->recentFiles().empty()) << "restoring tabs is no use of a file";
}

TEST_F(SettingsWiringTest, ShutdownWritesRecentFilesAndScriptListAndTheNextStartReadsThem) {
  WriteScript("c.txt", "say c\r\n");
  WriteScript("d.txt", "say d\r\n");
  WriteIni("[Kestrix]\r\nFutureKey=kept\r\n");
  OpenWithSettings();
  window->AfterCreate();
  ASSERT_TRUE(window->LoadScriptFile("Scripts\\c.txt"));
  ASSERT_TRUE(window->AddTab(5));
  ASSERT_TRUE(window->LoadScriptFile("Scripts\\d.txt"));
  Find<QLineEdit>("edPause")->setText("55");
  window->close();
  ASSERT_TRUE(window->Closed());

  TMyMemIniFile ini(IniPath());
  EXPECT_EQ(ini.Value("LastScripts", "Line_0"), Native("Scripts/d.txt"));
  EXPECT_EQ(ini.Value("LastScripts", "Line_1"), Native("Scripts/c.txt"));
  EXPECT_EQ(ini.Value("Script", "Last_script0"), Native("Scripts/c.txt"));
  EXPECT_EQ(ini.Value("Script", "Last_script5"), Native("Scripts/d.txt"));
  EXPECT_EQ(ini.Value("Script", "Script_delay5"), "55");
  EXPECT_EQ(ini.Value("Script", "Current_script"), "1");
  EXPECT_EQ(ini.Value("Kestrix", "Fl"), std::to_string(TfmMain::kVersionNumber));
  // Absent, the language follows the user's; the item it checked is what is stored.
  EXPECT_EQ(ini.Value("Kestrix", "Language"),
            LanguageCodeFromSettings(99, UserLocaleName()) == "ru" ? "2" : "4");
  EXPECT_EQ(ini.Value("Kestrix", "FutureKey"), "kept");
  EXPECT_FALSE(ini.ValueExists("Kestrix", "StopUnknownCommand"))
      << "without SaveOnExit only the shutdown's keys are written";

  window.reset();
  OpenWithSettings();
  EXPECT_EQ(window->TabNumbers(), (std::vector<int>{0, 5}));
  EXPECT_EQ(window->SelectedNumber(), 5);
  EXPECT_EQ(EditorLines(), std::vector<std::string>{"say d"});
  EXPECT_EQ(window->recentFiles(),
            (std::vector<std::string>{Native("Scripts/d.txt"), Native("Scripts/c.txt")}));
}

// The variables grid is headed in the language that the file, or by default the user's
// language, chooses at start-up.
TEST_F(SettingsWiringTest, TheGridIsHeadedInTheLanguageChosenAtStartUp) {
  struct Case {
    const char* ini;
    const char* locale;  // LANG; LC_ALL and LC_MESSAGES unset
    const char* name;
    const char* value;
  };
  const std::vector<Case> cases = {
      {"[Kestrix]\r\nLanguage=4\r\n", "ru_RU.UTF-8", "Name", "Value"},
      {"[Kestrix]\r\nLanguage=2\r\n", "en_US.UTF-8", "Имя", "Значение"},
      {"", "en_US.UTF-8", "Name", "Value"},
      {"", "ru_RU.UTF-8", "Имя", "Значение"},
  };
  const uint16_t builtIn = MessageCatalog::LanguageBase();
  std::map<std::string, std::optional<std::string>> saved;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }
  kestrix::testing::RemoveEnvironment("LC_ALL");
  kestrix::testing::RemoveEnvironment("LC_MESSAGES");
  for (const Case& c : cases) {
    kestrix::testing::SetEnvironment("LANG", c.locale);
    WriteIni(c.ini);
    OpenWithSettings();
    auto* grid = Find<QTableWidget>("sgVar");
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QString::fromUtf8(c.name))
        << c.ini << c.locale;
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QString::fromUtf8(c.value))
        << c.ini << c.locale;
    window.reset();
    MessageCatalog::SetLanguageBase(builtIn);
  }
  for (const auto& [name, value] : saved) {
    if (value) {
      kestrix::testing::SetEnvironment(name, *value);
    } else {
      kestrix::testing::RemoveEnvironment(name);
    }
  }
}

TEST_F(SettingsWiringTest, SaveOnExitWritesTheOptionsInUse) {
  WriteIni("[Kestrix]\r\nSaveOnExit=1\r\nStopUnknownCommand=0\r\n");
  OpenWithSettings();
  window->runnerOptions().jpegQuality = 60;
  window->charPanel().SetFormType(2);
  window->charPanel().titleItem(7)->setChecked(true);  // drink timer
  window->close();
  TMyMemIniFile ini(IniPath());
  EXPECT_EQ(ini.Value("Screen_saver", "Jpg_quality"), "60");
  EXPECT_EQ(ini.Value("Kestrix", "TypeCharParamsForm"), "2");
  EXPECT_EQ(ini.Value("Kestrix", "ShowStat"), "128");
  EXPECT_EQ(ini.Value("Kestrix", "StopUnknownCommand"), "0");
  EXPECT_TRUE(ini.ValueExists("Script", "Current_script"));
}

TEST_F(SettingsWiringTest, AMalformedFileStillStartsWithDefaultsAndIsNotWipedOut) {
  WriteScript("a.txt", "say a\r\n");
  WriteIni(
      "[Kestrix]\r\nStopUnknownCommand=yes\r\nOutputMessagesTo=1\r\nnot a key line\r\n"
      "[Screen_saver]\r\nJpg_quality=abc\r\n[Script]\r\nMouseClickDelay=12x\r\n"
      "Last_script0=Scripts\\a.txt\r\n");
  OpenWithSettings();
  EXPECT_TRUE(window->settingsLoaded());
  EXPECT_TRUE(window->runnerOptions().stopOnUnknownCommand) << "the default";
  EXPECT_EQ(window->runnerOptions().jpegQuality, 75);
  EXPECT_EQ(window->runnerOptions().mouseClicksDelay, 10);
  EXPECT_EQ(window->runnerOptions().output, MessageOutput::Hint) << "reading goes on";
  EXPECT_EQ(EditorLines(), std::vector<std::string>{"say a"}) << "the tab list survives";
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_NE(logged[0].find("StopUnknownCommand=yes"), std::string::npos) << logged[0];

  window->close();
  const std::string after = ReadBytes(IniPath());
  for (const char* kept : {"StopUnknownCommand=yes", "not a key line", "Jpg_quality=abc"}) {
    EXPECT_NE(after.find(kept), std::string::npos) << kept;
  }
  EXPECT_NE(after.find("Last_script0=" + Native("Scripts/a.txt")), std::string::npos);
}

TEST_F(SettingsWiringTest, AnUnreadableFileIsReportedAndNeverOverwritten) {
  const std::string path = Folder() + "settings.ini";
  fs::create_directories(path);  // a folder where the file should be
  OpenWithSettings({"/i" + path});
  EXPECT_TRUE(window->settingsLoaded());
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("cannot read"), std::string::npos);
  window->close();
  EXPECT_TRUE(fs::is_directory(path));
  ASSERT_FALSE(boxes.empty());
  // Without a readable file the language is the user's.
  const bool russian = LanguageCodeFromSettings(99, UserLocaleName()) == "ru";
  EXPECT_EQ(
      boxes.back().text,
      russian ? "\xCE\xF8\xE8\xE1\xEA\xE0 \xEF\xF0\xE8 \xE2\xFB\xF5\xEE\xE4\xE5" : "Error on exit");
}

TEST_F(SettingsWiringTest, LoadScriptShowsTheFileInAnotherTab) {
  WriteScript("other.txt", "say other\r\nwait 1\r\n");
  OpenWithSettings();
  window->editor().SetLines({"load_script 2 other.txt", "wait 100000"});
  Start()->click();
  ASSERT_TRUE(Eventually([&] { return window->SelectedNumber() == 2; }));
  EXPECT_EQ(window->TabNumbers(), (std::vector<int>{0, 2}));
  EXPECT_EQ(EditorLines(), (std::vector<std::string>{"say other", "wait 1"}));
  ASSERT_TRUE(Eventually([&] { return *Runner(2).LinesSnapshot() == EditorLines(); }));
  EXPECT_TRUE(Runner(0).Running()) << "the loading script goes on";
  EXPECT_EQ(*Runner(0).LinesSnapshot(),
            (std::vector<std::string>{"load_script 2 other.txt", "wait 100000"}));
}

TEST_F(SettingsWiringTest, ExitClosesTheWindowAndWritesTheSettings) {
  OpenWithSettings();
  // The window must close from the first line, without sitting out the long wait after it.
  window->editor().SetLines({"exit", "wait 100000"});
  Start()->click();
  ASSERT_TRUE(Eventually([&] { return window->Closed(); }));
  // The test wrote no ini file, so its existence shows that the exit saved one.
  EXPECT_TRUE(fs::exists(IniPath()));
}

TEST(ProgramPathTest, TheExecutableIsThisProgram) {
  const fs::path self(ProgramExecutablePath());
  EXPECT_EQ(self.stem(), "kestrix_ui_tests");  // ".exe" on Windows
  EXPECT_TRUE(fs::is_regular_file(self));
}

}  // namespace
}  // namespace kestrix::ui::testing

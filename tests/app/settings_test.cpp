// The settings: every key with its default, every key through a load and a save, malformed
// values, and the parts that shutdown and single commands write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "app/settings.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;

using KeyMap = std::map<std::pair<std::string, std::string>, std::string>;

// Binary mode keeps line ends and bytes above 127 as they are on disk. A file that cannot be
// opened reads as an empty string, with no error of its own.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TMyMemIniFile Fixture(const char* name) {
  return TMyMemIniFile::FromText(ReadBytes(fs::path(KESTRIX_FIXTURES) / name));
}

// Flattens the file into a sorted map, so comparisons ignore the order of sections and keys. The
// value can be dereferenced because the key was just listed by the same file.
KeyMap Keys(const TMyMemIniFile& ini) {
  KeyMap keys;
  for (const std::string& section : ini.Sections()) {
    for (const std::string& key : ini.ReadSection(section)) {
      keys[{section, key}] = *ini.Value(section, key);
    }
  }
  return keys;
}

// What saving `settings` writes into an empty file.
TMyMemIniFile Saved(const Settings& settings) {
  TMyMemIniFile ini = TMyMemIniFile::FromText("");
  SaveSettings(settings, ini);
  return ini;
}

// Goes both ways: the first loop finds missing and differing keys, the second finds keys that
// nobody expected. Failures are added without stopping, so one run names all the differences.
void ExpectSameKeys(const KeyMap& actual, const KeyMap& expected) {
  for (const auto& [where, value] : expected) {
    auto found = actual.find(where);
    if (found == actual.end()) {
      ADD_FAILURE() << "[" << where.first << "] " << where.second << " not written";
    } else {
      EXPECT_EQ(found->second, value) << "[" << where.first << "] " << where.second;
    }
  }
  for (const auto& [where, value] : actual) {
    EXPECT_TRUE(expected.count(where)) << "unexpected [" << where.first << "] " << where.second;
  }
}

TEST(SettingsTest, EmptyFileGivesEveryDefault) {
  std::vector<SettingsProblem> problems;
  Settings settings = LoadSettings(TMyMemIniFile::FromText(""), &problems);
  EXPECT_TRUE(problems.empty());
  // The defaults are compared in their saved form, so a new key that is saved needs a line in the
  // fixture too.
  ExpectSameKeys(Keys(Saved(settings)), Keys(Fixture("settings-defaults.ini")));
  EXPECT_TRUE(settings.script.scripts.empty());       // "x": no file for tab 0 or 99
  EXPECT_TRUE(settings.hotkeys.builtIn[27].enabled);  // stop-all: Ctrl+Alt+End
}

TEST(SettingsTest, EveryKeySurvivesALoadAndASave) {
  TMyMemIniFile file = Fixture("settings-every-key.ini");
  std::vector<SettingsProblem> problems;
  Settings settings = LoadSettings(file, &problems);
  EXPECT_TRUE(problems.empty());
  // The client version's caption is written from the list, never read.
  EXPECT_EQ(settings.client.version, "");
  // Has to come before the save, since the comparison covers the Version key as well and loading
  // left it empty.
  settings.client.version = *file.Value("Client", "Version");
  ExpectSameKeys(Keys(Saved(settings)), Keys(file));

  EXPECT_EQ(settings.script.scripts.size(), 3u);
  EXPECT_EQ(settings.script.scripts[1].number, 5);
  EXPECT_EQ(settings.script.scripts[1].lineDelay, "1s");
  ASSERT_EQ(settings.hotkeys.scripts.size(), 1u);
  EXPECT_EQ(settings.hotkeys.scripts[0].number, 3);
  EXPECT_TRUE(settings.hotkeys.scripts[0].start.hold);
  EXPECT_EQ(settings.hotkeys.scripts[0].pause.sound, "C:\\p.wav");
  ASSERT_EQ(settings.highlighter.size(), 2u);
  EXPECT_EQ(settings.highlighter[1], (HighlighterAttribute{"RW Time", 65535, 8388608, 1}));
  EXPECT_EQ(settings.autoMove.moveCount, (std::array<int, 3>{4, 5, 6}));
}

TEST(SettingsTest, SavingTwiceChangesNothingTheSecondTime) {
  TMyMemIniFile file = Fixture("settings-every-key.ini");
  Settings settings = LoadSettings(file, nullptr);
  // The first save may still add keys or change the form of values, so the second save is measured
  // against this result and not against the fixture.
  SaveSettings(settings, file);
  const std::string once = file.Text();
  TMyMemIniFile again = TMyMemIniFile::FromText(once);
  SaveSettings(LoadSettings(again, nullptr), again);
  // The second save still goes through all the settings, but writing a value equal to the stored
  // one must not mark the file as modified.
  EXPECT_FALSE(again.Modified());
  EXPECT_EQ(again.Text(), once);
}

TEST(SettingsTest, MalformedValueKeepsItsDefaultAndTheRestIsRead) {
  std::vector<SettingsProblem> problems;
  Settings settings = LoadSettings(Fixture("settings-malformed-bool.ini"), &problems);
  // The expected values mix defaults and values from the file: SaveOnExit and Top are malformed
  // and fall back to false and -1, while Left, from the same section, is read as 20.
  EXPECT_FALSE(settings.kestrix.saveOnExit);
  EXPECT_EQ(settings.kestrix.language, 4);
  EXPECT_EQ(settings.kestrix.top, -1);
  EXPECT_EQ(settings.kestrix.left, 20);
  EXPECT_TRUE(settings.script.showScriptProcessing);
  ASSERT_EQ(settings.script.scripts.size(), 2u);  // the tab list is not wiped
  EXPECT_EQ(settings.script.scripts[0].fileName, "first.txt");
  EXPECT_EQ(settings.script.scripts[0].lineDelay, "250");
  EXPECT_EQ(settings.script.scripts[1].lineDelay, "99");
  EXPECT_EQ(settings.script.currentScript, 1);
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0].Describe(),
            "Settings: [Kestrix] Top=12x is not a whole number; the default is used.");
  EXPECT_EQ(problems[1].Describe(),
            "Settings: [Kestrix] SaveOnExit=yes is not 0 or 1; the default is used.");
  EXPECT_EQ(problems[2].key, "ShowScriptProcessing");
}

TEST(SettingsTest, SavingKeepsTheTextOfUnreadKeysUntilTheyAreChanged) {
  TMyMemIniFile file = Fixture("settings-malformed-bool.ini");
  Settings settings = LoadSettings(file, nullptr);
  settings.kestrix.left = 30;
  // The malformed text was loaded as the default, true. Moving away from it replaces the text with
  // 0, whereas SaveOnExit, left at its default, keeps its "yes".
  settings.script.showScriptProcessing = false;  // changed: this one is written
  SaveSettings(settings, file);
  EXPECT_EQ(file.Value("Kestrix", "SaveOnExit"), "yes");
  EXPECT_EQ(file.Value("Kestrix", "Top"), "12x");
  EXPECT_EQ(file.Value("Kestrix", "Left"), "30");
  EXPECT_EQ(file.Value("Script", "ShowScriptProcessing"), "0");
  EXPECT_EQ(file.Value("Script", "Last_script1"), "second.txt");
}

TEST(SettingsTest, MalformedValuesOfEveryType) {
  struct Case {
    const char* section;
    const char* key;
    const char* text;
  };
  // A key that is present with an empty or blank text counts as malformed, unlike a key that is
  // absent, which gives its default without a problem.
  const Case cases[] = {
      {"Kestrix", "SOT", "abc"},           {"Kestrix", "SOTLogWindow", ""},
      {"Client", "Number", "1.5"},         {"Click", "SendBS_k3", "x"},
      {"Script", "TabSize", " "},          {"Hotkeys", "EnableHK", "on"},
      {"CustomClient", "Wght", "0xZZ"},    {"LoggingErrors", "clrinvalid", "-"},
      {"Highlighter", "Comment", "1,x,3"},
  };
  for (const Case& c : cases) {
    // The valid Fl=7 comes last to show that reading continues past the bad key. For the cases in
    // [Kestrix] the section appears twice, so the reader also has to find keys under the repeated
    // heading.
    const std::string text =
        std::string("[") + c.section + "]\r\n" + c.key + "=" + c.text + "\r\n[Kestrix]\r\nFl=7\r\n";
    TMyMemIniFile file = TMyMemIniFile::FromText(text);
    std::vector<SettingsProblem> problems;
    Settings settings = LoadSettings(file, &problems);
    ASSERT_EQ(problems.size(), 1u) << c.key;
    EXPECT_EQ(problems[0].key, c.key);
    EXPECT_EQ(settings.kestrix.fl, 7) << c.key;  // reading went on
    SaveSettings(settings, file);
    EXPECT_EQ(file.Value(c.section, c.key), c.text) << c.key;
  }
  // A highlighter entry falls back number by number: in "1,x,3" only the middle one becomes 0, and
  // 1 and 3 are kept.
  Settings partly =
      LoadSettings(TMyMemIniFile::FromText("[Highlighter]\nComment=1,x,3\n"), nullptr);
  EXPECT_EQ(partly.highlighter[0], (HighlighterAttribute{"Comment", 1, 0, 3}));
}

TEST(SettingsTest, OnlyLanguageFourGivesEnglishAndDefaults) {
  Settings settings = LoadSettings(TMyMemIniFile::FromText("[Kestrix]\r\nLanguage=4\r\n"), nullptr);
  // Built without the loader, so the test also holds the struct's initial values and the loader's
  // defaults together.
  Settings defaults;
  defaults.kestrix.language = 4;
  ExpectSameKeys(Keys(Saved(settings)), Keys(Saved(defaults)));
}

TEST(SettingsTest, HotKeysOffKeepTheFilesValues) {
  TMyMemIniFile file = TMyMemIniFile::FromText(
      "[Hotkeys]\nEnableHK=0\nScr=True,F1,0,0,1,0,\nScriptHKList_2=True,F2,0,0,0\n");
  Settings settings = LoadSettings(file, nullptr);
  // The hot keys are loaded even while EnableHK is 0, so they can be edited in memory. Saving
  // leaves their keys in the file alone until EnableHK is on, and then writes the edits made
  // meanwhile.
  settings.hotkeys.builtIn[0].key = "F12";
  settings.hotkeys.scripts.at(0).start.key = "F11";
  SaveSettings(settings, file);
  EXPECT_EQ(file.Value("Hotkeys", "Scr"), "True,F1,0,0,1,0,");
  EXPECT_EQ(file.Value("Hotkeys", "ScriptHKList_2"), "True,F2,0,0,0");
  EXPECT_FALSE(file.ValueExists("Hotkeys", "SScript"));
  settings.hotkeys.enableHK = true;
  SaveSettings(settings, file);
  EXPECT_EQ(file.Value("Hotkeys", "Scr"), "True,F12,0,0,1,0,");
  // This key was never in the file, so it gets the empty hot key. The comma at the end stands
  // before an empty sound.
  EXPECT_EQ(file.Value("Hotkeys", "ScriptHKList_Pause_2"), "False,,0,0,0,0,");
}

TEST(SettingsTest, HotKeyValues) {
  struct Case {
    const char* text;
    HotKeyValue value;
  };
  // "True" is accepted in any case, and another word such as "yes" means false without spoiling
  // the fields after it. Fields missing at the end take their defaults, so "TRUE,A" is a complete
  // value.
  const Case cases[] = {
      {"True,End,0,1,1,", {true, "End", false, true, true, false, ""}},
      {"False,,0,0,0,0", {}},
      {"true,F1,1,0,0,1,C:\\a b.wav", {true, "F1", true, false, false, true, "C:\\a b.wav"}},
      {"TRUE,A", {true, "A", false, false, false, false, ""}},
      {"yes,B,1", {false, "B", true, false, false, false, ""}},
      {"garbage", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    HotKeyValue value = ParseHotKeyValue(c.text);
    EXPECT_EQ(value, c.value) << c.text;
    // The round trip compares values and not texts, because a short form such as "TRUE,A" need not
    // come back in the same spelling.
    EXPECT_EQ(ParseHotKeyValue(FormatHotKeyValue(value)), value) << c.text;
  }
}

TEST(SettingsTest, ScriptListRewritesOnlyTheTabsWithFiles) {
  TMyMemIniFile file = TMyMemIniFile::FromText(
      "[Script]\nLast_script0=a.txt\nScript_delay0=5\nLast_script7=b.txt\nScript_delay7=9\n"
      "Other=kept\n");
  ScriptSettings script;
  script.currentScript = 2;
  // Tab 0 is unchanged, tab 3 is new and tab 4 has no file, so it is not written. Tab 7 is in the
  // file but not in this list, so both its keys must go.
  script.scripts = {{0, "a.txt", "5"}, {3, "c.txt", "1s"}, {4, "", "100"}};
  WriteScriptList(script, file);
  EXPECT_EQ(file.Text(),
            "[Script]\r\nLast_script0=a.txt\r\nScript_delay0=5\r\nOther=kept\r\n"
            "Current_script=2\r\nLast_script3=c.txt\r\nScript_delay3=1s\r\n");
  Settings back = LoadSettings(file, nullptr);
  // The list holds only tabs with a file, so an index into it is not a tab number: index 1 is tab
  // 3 here.
  ASSERT_EQ(back.script.scripts.size(), 2u);
  EXPECT_EQ(back.script.scripts[1].fileName, "c.txt");
}

TEST(SettingsTest, TemplateRecentFilesAndMacroButtons) {
  TMyMemIniFile file = TMyMemIniFile::FromText("[ScriptTemplate]\nline0=\"old\"\nline1=\"x\"\n");
  // Covers a line with bytes above 127, an empty line that must remain an entry, and a line with
  // quotes of its own. Reading may take off only the outer pair that storing added.
  WriteScriptTemplate({"msg \xCF\xF0\xE8\xE2\xE5\xF2", "", "\"quoted\""}, file);
  WriteRecentFiles({"a.txt", "b.txt"}, file);
  Settings settings = LoadSettings(file, nullptr);
  EXPECT_EQ(settings.scriptTemplate,
            (std::vector<std::string>{"msg \xCF\xF0\xE8\xE2\xE5\xF2", "", "\"quoted\""}));
  EXPECT_EQ(settings.recentFiles, (std::vector<std::string>{"a.txt", "b.txt"}));
  // The shorter list has to delete the old Line_1, or "b.txt" would return at the next load.
  WriteRecentFiles({"c.txt"}, file);
  EXPECT_FALSE(file.ValueExists("LastScripts", "Line_1"));
  // A template line that lost its quotes is taken as it is.
  Settings bare = LoadSettings(TMyMemIniFile::FromText("[ScriptTemplate]\nline0=msg\n"), nullptr);
  EXPECT_EQ(bare.scriptTemplate, (std::vector<std::string>{"msg"}));

  // A bar of 22 buttons (a screen 1474 pixels wide or more) keeps every record, the last too.
  std::vector<MacroButton> buttons(22);
  buttons[1].name = "Heal";
  buttons[1].enter = false;
  buttons[1].strings[2] = "[heal";
  buttons[11].name = "Twelfth";
  buttons[21].strings[0] = "last";
  SaveMacroButtons(buttons, file);
  std::vector<MacroButton> back = LoadMacroButtons(file, 22);
  ASSERT_EQ(back.size(), 22u);
  EXPECT_EQ(back[1].name, "Heal");
  EXPECT_FALSE(back[1].enter);
  EXPECT_EQ(back[1].strings[2], "[heal");
  // Button 0 was never touched, so this is the default pause after a save and a load.
  EXPECT_EQ(back[0].pause, "800");
  EXPECT_EQ(back[11].name, "Twelfth");
  EXPECT_EQ(back[21].strings[0], "last");
}

TEST(SettingsTest, MoveCountsOnlyWhileTheyAreSaved) {
  TMyMemIniFile file = TMyMemIniFile::FromText("[Auto_Move]\nMoveCount1=5\n");
  Settings settings = LoadSettings(file, nullptr);
  // The file does not ask for move counts to be saved, so its 5 is not read. The 8 set next is not
  // written either, and the 5 stays in the file.
  EXPECT_EQ(settings.autoMove.moveCount[0], 0);
  settings.autoMove.moveCount[0] = 8;
  SaveSettings(settings, file);
  EXPECT_EQ(file.Value("Auto_Move", "MoveCount1"), "5");
}

TEST(SettingsTest, TextsWithAnInnerStructure) {
  // The last comma ends the item "b" and does not start an empty fourth one, while the empty item
  // in the middle is kept.
  EXPECT_EQ(SplitSettingsList("a,,b,"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(JoinSettingsList({"a", "", "b"}), "a,,b,");
  EXPECT_EQ(ParseIntList("10, 20,30,40", 4), (std::vector<int>{10, 20, 30, 40}));
  // A list of integers is taken whole or not at all: a wrong count or one bad number gives no
  // list. The log font below instead replaces only its bad fields, here the size with 8 and the
  // colour with -1.
  EXPECT_EQ(ParseIntList("10,20,30", 4), std::nullopt);
  EXPECT_EQ(ParseIntList("10,x,30,40", 4), std::nullopt);
  LogFontSetting font = ParseLogFont("Arial,x,,2");
  EXPECT_EQ(font.name, "Arial");
  EXPECT_EQ(font.size, 8);
  EXPECT_EQ(font.colour, -1);
  EXPECT_EQ(font.style, 2);
  EXPECT_EQ(FormatLogFont(ParseLogFont("Tahoma,10,255,9")), "Tahoma,10,255,9");
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs at the same time out of each other's folders.
    dir_ = fs::temp_directory_path() /
           ("kestrix-settings-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SettingsFileTest, SaveKeepsUnknownKeysAndTheBackup) {
  const fs::path path = dir_ / "kestrix.ini";
  const std::string before = "[Kestrix]\r\nLanguage=2\r\n[Future]\r\nThing=\xC0\xC1\r\n";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before it is loaded.
  std::ofstream(path, std::ios::binary) << before;
  SettingsFile loaded = LoadSettingsFile(path);
  EXPECT_EQ(loaded.state, IniFileState::Read);
  loaded.settings.kestrix.language = 4;
  EXPECT_EQ(SaveSettingsFile(path, loaded.settings), IniWriteOutcome::Written);
  TMyMemIniFile after(path);
  EXPECT_EQ(after.Value("Future", "Thing"), "\xC0\xC1");
  EXPECT_EQ(after.Value("Kestrix", "Language"), "4");
  // The backup holds the file as it was before the save, byte for byte, with Language still 2.
  EXPECT_EQ(ReadBytes(BackupPathFor(path)), before);
  // Saving the same settings again finds nothing to change and has to say so.
  EXPECT_EQ(SaveSettingsFile(path, loaded.settings), IniWriteOutcome::Unchanged);
}

}  // namespace
}  // namespace kestrix

#pragma once
// The program's settings: every section and key of the settings file with its type and
// its default, as one plain struct that the main window and kestrix-run fill from the
// file and write back. The file's format is described in docs/settings-format.md.
//
// Texts are code page 1251, as in the file. A key that is absent takes the default that
// the member is initialised with here. A key whose value is malformed (a number or a
// boolean that is not one) keeps its default too, is reported in the load's problems, and
// reading goes on; saving leaves such a key's text in the file as it was, unless the
// program has meanwhile set the key to another value.
//
// At start-up:   SettingsFile file = LoadSettingsFile(path);  (report file.problems)
// Save settings: SaveSettingsFile(path, settings)             (refuse before start-up ends)
// At shutdown:   TMyMemIniFile ini(path); WriteRecentFiles(...); if (!saveOnExit) {
//                WriteScriptList(...); WriteLanguage(...); } WriteAboutShownVersion(...);
//                ini.UpdateFile(); if (saveOnExit) SaveSettingsFile(path, settings);
#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings_ini.h"

namespace kestrix {

// Section "Kestrix": options of the main window and of several panels.
struct KestrixSettings {
  int saveWinPosition = 0;  // bits: 1 miSPosS, 2 miSPosCP, 4 miSPosKestrix, 8 miSPosSC, ...
  int sot = 31;             // bits: 1 miSOTAnimalVendor ... 16 miSOTShipControl, 32 cbSOT
  bool sotLogWindow = true;
  int top = -1, left = -1;  // the main window; applied only with miSPosKestrix, both >= 0
  int cParamsTop = -1, cParamsLeft = -1;
  int sEditorTop = -1, sEditorLeft = -1, sEditorHeight = -1, sEditorWidth = -1;  // kept
  int houseControlTop = -1, houseControlLeft = -1;
  int shipControlTop = -1, shipControlLeft = -1;
  int animalControlTop = -1, animalControlLeft = -1;
  std::string logPos = "-1,-1,-1,-1";  // left, top, width, height (ParseIntList)
  int autoOpenWin = 0;                 // bit 2: open the character panel
  bool showScriptNames = false;
  bool showRuningScript = false;
  bool showRuningScriptOnTaskbar = false;
  bool showScriptNamesOnTabs = false;
  bool showUnsavedScripts = false;
  int showStat = 0;        // bits: 1 cbShowCoords ... 128 cbDrinkTimer
  int macrosRepCount = 1;  // negative: endless, |value| repeats
  int showCoordsInCaption = 0;
  bool saveOnExit = false;
  bool stopUnknownCommand = true;
  int showCharParamsScript = 0;
  bool showHex = false;
  bool moveMouseBack = true;
  bool moveMouseBeforeClick = false;
  bool useKleft217 = true;
  int typeCharParamsForm = 16;
  int errorReadCP = 0;
  bool minToTray = false;
  bool startMinimized = false;
  bool gmPageAlarm = true;
  int language = 99;  // 2 Russian, 4 English, 8 Portuguese, 99 by the user's language
  int fl = 0;         // AboutShownVersion
  int scriptHeight = 0, scriptWidth = 0;
  bool showAllWindows = false;
  bool sortSkillList = true;
  int wivVer = 0;
  bool renameSelf = false;
  std::string renameSelfTo = "Program Manager";
  bool logging = false;
  std::string logFont = "Microsoft Sans Serif,8,-1,0";  // ParseLogFont
  int logLimitMb = 10;
  bool miShowHelpOnTaskbar = false;
  bool showRemainingWait = false;
  bool autoOpenLog = true;
  int outputMessagesTo = 2;  // 1 hint, 2 message box, anything else nowhere
  bool outputMessagesToLogAlso = true;
  bool hideUOSettings = false;
  std::string findImagePos = "100,100,200,200";  // left, top, client width, client height
};

// Section "Client".
struct ClientSettings {
  std::string version;  // the selected version's caption: written, never read
  int number = 1;
  int uoPriority = 2;
  bool startUOMinimized = false;
  bool startUOOnly = false;
};

// Section "Click": the clickers of the general page, row 0 the mouse, rows 1 to 5 keys.
struct ClickSettings {
  int mouse = -1;
  std::string intervalMouse = "5000";
  std::string coords = "0,0";
  std::array<int, 5> key = {-1, -1, -1, -1, -1};
  std::array<std::string, 5> intervalKey = {"5000", "1200", "900", "5000", "1200"};
  std::array<bool, 5> sendBSKey = {};
  std::string quantityMouse = "-1";
  std::array<std::string, 5> quantityKey = {"-1", "-1", "-1", "-1", "-1"};
};

// Section "Screen_saver": screenshots.
struct ScreenSaverSettings {
  bool date = false;
  bool jpg = true;
  int jpgQuality = 75;
  std::string path = "C:\\";
  int screenType = 0;  // 2 work window, 4 active window, else the whole screen
};

// A remembered script tab of section "Script": "Last_script"n and "Script_delay"n.
struct RememberedScript {
  int number = 0;  // 0 to 98, 99 the procedure file
  std::string fileName;
  std::string lineDelay;
};

// Section "Script".
struct ScriptSettings {
  int scriptPriority = 2;
  int insertXY = 0;
  bool detColor = true;
  bool addSpace = true;
  // Lists: items each followed by "," (SplitSettingsList, JoinSettingsList).
  std::string lastObjectNum = ",", lastObject = ",", lastObjectDesc = ",";
  std::string lastTargetNum = ",", lastTarget = ",", lastTargetDesc = ",";
  // The tabs that have a file, in number order; tab 0 and the procedure file (99) only
  // when they have one.
  std::vector<RememberedScript> scripts;
  int currentScript = 0;  // index (position) of the selected tab
  int fontColor = 0;
  std::string fontName = "Microsoft Sans Serif";  // kept, not applied
  int fontSize = 8;                               // kept, not applied
  std::string fontNameSyn = "Courier New";
  int fontSizeSyn = 9;
  int fontStyle = 0;  // bits: 1 strike-out, 2 underline, 4 italic, 8 bold
  int tabSize = 4;
  std::string scriptDelayDef = "100";
  std::string pauseNil = "0";
  bool showScriptProcessing = true;
  bool lockOnStartup = false;
  bool pauseSOnClientClose = false;
  bool showTimerVariable = true;
  int sendExDelayDef = 0;
  int mouseClickDelay = 10;
  bool knopusechki = true;
  bool gutterVisible = true;
  bool saveScriptsOnExit = true;
  bool saveScriptsOnRun = true;
  bool showCommandHint = false;
};

// A hot-key value: "Enabled,Key,S,A,C,T,Sound".
struct HotKeyValue {
  bool enabled = false;
  std::string key;  // empty: the hot key keeps its key and modifiers and is disabled
  bool shift = false, alt = false, ctrl = false;
  bool hold = false;  // T: the Hold option of a script's start hot key
  std::string sound;

  bool operator==(const HotKeyValue&) const = default;
};
HotKeyValue ParseHotKeyValue(std::string_view text);
std::string FormatHotKeyValue(const HotKeyValue& value);

// The 34 built-in hot keys' settings keys (their names without the leading "hk"), in
// the order of the hot-key table.
extern const std::array<const char*, 34> kBuiltInHotKeyKeys;

struct ScriptHotKeySetting {
  int number = 0;  // the script, 0 to 98
  HotKeyValue start, pause;
};

// Section "Hotkeys". The values are written only while hot keys are on; while they are
// off, the file keeps the values it has.
struct HotKeySettings {
  bool enableHK = true;
  bool transparentHotKeys = false;
  std::array<HotKeyValue, 34> builtIn = DefaultBuiltInHotKeys();
  // The scripts whose hot-key records have names; loading gives those the file holds.
  std::vector<ScriptHotKeySetting> scripts;

  static std::array<HotKeyValue, 34> DefaultBuiltInHotKeys();
};

// Section "Alarm".
struct AlarmSettings {
  int hour = 0;
  int min = 0;
  std::string delay = "1000";
};

// Section "Auto_Move".
struct AutoMoveSettings {
  std::array<std::string, 3> coords = {"300, 240", "300, 240", "300, 240"};
  bool moveMouse = false;
  std::string delay = "350";
  std::string delayAfterEnter = "0";
  bool saveCount = false;
  std::array<int, 3> moveCount = {};  // read and written only while saveCount is on
  std::array<bool, 3> stoD = {};
};

// Section "HouseMenu": the texts the house control panel speaks.
struct HouseMenuSettings {
  std::string lockDown = "I wish to lock this down";
  std::string secure = "I wish to secure this";
  std::string release = "I wish to release this";
  std::string ban = "I ban thee";
  std::string trash = "I wish to place a trash barrel";
  std::string remove = "Remove thyself";
  std::string strongbox = "I wish to place a strongbox";
};

// Section "CustomClient": offsets of the user-defined client version, in the order of
// kCustomClientKeys.
extern const std::array<const char*, 25> kCustomClientKeys;
struct CustomClientSettings {
  std::array<int, 25> offsets = {};
  int clVer = -1;
};

// Section "Highlighter": one key per attribute the file names, "Background,Foreground,
// Style". A part that is no number gives 16777215, 0 and 3 respectively.
struct HighlighterAttribute {
  std::string name;
  int background = 16777215;
  int foreground = 0;
  int style = 3;

  bool operator==(const HighlighterAttribute&) const = default;
};

// Section "LoggingErrors".
struct LoggingErrorsSettings {
  bool clrinvalid = true;
  bool fileOpError = true;
  bool setHKError = true;
  bool pluginLoadError = true;
};

// A macro button, section "Makros_"n (n from 1).
struct MacroButton {
  std::string name;
  bool enter = true;
  std::string pause = "800";
  std::array<std::string, 3> strings;
};

struct Settings {
  KestrixSettings kestrix;
  ClientSettings client;
  ClickSettings click;
  ScreenSaverSettings screenSaver;
  ScriptSettings script;
  HotKeySettings hotkeys;
  std::vector<std::string> scriptTemplate;  // section "ScriptTemplate"
  std::vector<std::string> recentFiles;     // section "LastScripts", newest first, <= 10
  AlarmSettings alarm;
  AutoMoveSettings autoMove;
  HouseMenuSettings houseMenu;
  CustomClientSettings customClient;
  std::vector<HighlighterAttribute> highlighter;
  LoggingErrorsSettings loggingErrors;

  // Keys whose text in the file could not be read, with the text their substituted value
  // would be written as ("section\nkey" -> text): saving keeps the file's text for them.
  std::map<std::string, std::string> unreadKeys;
};

// A malformed value met while reading: the key keeps its default.
struct SettingsProblem {
  std::string section, key, text;
  std::string expected;          // "a whole number", "0 or 1", "three whole numbers"
  std::string Describe() const;  // one line for the log, code page 1251
};

// Reads every section that start-up reads (all but the "Makros_" sections).
Settings LoadSettings(const TMyMemIniFile& ini, std::vector<SettingsProblem>* problems);

// Writes every section that "save settings" writes: all but "ScriptTemplate",
// "LastScripts" and the "Makros_" sections. Keys of the file that no table here names
// stay as they are.
void SaveSettings(const Settings& settings, TMyMemIniFile& ini);

// The parts that shutdown and single commands write on their own.
void WriteScriptList(const ScriptSettings& script, TMyMemIniFile& ini);
void WriteLanguage(int languageCode, TMyMemIniFile& ini);
void WriteAboutShownVersion(int version, TMyMemIniFile& ini);  // "Fl"
void WriteRecentFiles(const std::vector<std::string>& files, TMyMemIniFile& ini);
void WriteScriptTemplate(const std::vector<std::string>& lines, TMyMemIniFile& ini);

// The macro buttons 1 to count (the panel's own reading) and the save of every record given.
std::vector<MacroButton> LoadMacroButtons(const TMyMemIniFile& ini, int count);
void SaveMacroButtons(const std::vector<MacroButton>& buttons, TMyMemIniFile& ini);

// The file as a whole.
struct SettingsFile {
  Settings settings;
  std::vector<SettingsProblem> problems;
  IniFileState state = IniFileState::Missing;
};
SettingsFile LoadSettingsFile(const std::filesystem::path& path);
IniWriteOutcome SaveSettingsFile(const std::filesystem::path& path, const Settings& settings);

// Helpers for the text values with an inner structure.
std::vector<std::string> SplitSettingsList(std::string_view text);    // "a,b," -> a, b
std::string JoinSettingsList(const std::vector<std::string>& items);  // a, b -> "a,b,"
// Whole numbers separated by ",": nullopt when there are not exactly `count` of them or
// one is malformed ("LogPos", "FindImagePos").
std::optional<std::vector<int>> ParseIntList(std::string_view text, size_t count);

struct LogFontSetting {
  std::string name = "Microsoft Sans Serif";
  int size = 8;
  int colour = -1;  // -1: the window-text colour
  int style = 0;    // bits: 1 bold, 2 italic, 4 underline, 8 strike-out
};
LogFontSetting ParseLogFont(std::string_view text);
std::string FormatLogFont(const LogFontSetting& font);

}  // namespace kestrix

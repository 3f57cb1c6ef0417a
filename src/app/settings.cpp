/*
 * Moves the program's settings between the Settings struct and an ini file. A table of Field
 * entries ties each plain key to one member; loading walks it with Reader and saving with Writer,
 * so both use the same keys. A value that cannot be parsed leaves the default in place and is
 * noted in unreadKeys, where Writer finds it and spares the original text. Script tabs, hot keys,
 * the template, recent files and macro buttons have functions of their own, because their keys are
 * numbered or their sections vary in length.
 */
#include "app/settings.h"

#include <functional>
#include <optional>
#include <string>

namespace kestrix {

// Position i here belongs to customClient.offsets[i]. Reordering the names would load and save the
// values under the wrong keys.
const std::array<const char*, 25> kCustomClientKeys = {
    "AlwaysRun",
    "CP",
    "CharDir",
    "ConsoleUnicodeText",
    "Coords",
    "Crim",
    "Fontcolor",
    "Hidden_War",
    "LastMess",
    "LastLiftedID",
    "LastOb",
    "LastTar",
    "LastObjectType",
    "LastSkill",
    "LastSpell",
    "LastStaticType",
    "LastTargetKind",
    "LastTargetXYZ",
    "LastSpellStartNum",
    "Name",
    "PathF",
    "Skills",
    "Target",
    "Trans",
    "Wght",
};

namespace {

constexpr std::string_view kKestrix = "Kestrix", kClient = "Client", kClick = "Click",
                           kScreenSaver = "Screen_saver", kScript = "Script", kHotkeys = "Hotkeys",
                           kTemplate = "ScriptTemplate", kLastScripts = "LastScripts",
                           kAlarm = "Alarm", kAutoMove = "Auto_Move", kHouseMenu = "HouseMenu",
                           kCustomClient = "CustomClient", kHighlighter = "Highlighter",
                           kLoggingErrors = "LoggingErrors";

// One key of the tables: where it lives in the struct and how its text is read.
struct Field {
  // A view is enough because the sections are string literals that last as long as the program.
  // The key is an owned string since some keys, such as "Key_1", are put together at run time.
  std::string_view section;
  std::string key;
  // Exactly one of the three accessors is set. Reader and Writer test text, then integer, and take
  // boolean without a test, so a field with none of them would call an empty function and throw.
  std::function<int&(Settings&)> integer;
  std::function<bool&(Settings&)> boolean;
  std::function<std::string&(Settings&)> text;
};

Field Int(std::string_view section, std::string key, std::function<int&(Settings&)> ref) {
  return Field{section, std::move(key), std::move(ref), nullptr, nullptr};
}
Field Bool(std::string_view section, std::string key, std::function<bool&(Settings&)> ref) {
  return Field{section, std::move(key), nullptr, std::move(ref), nullptr};
}
Field Text(std::string_view section, std::string key, std::function<std::string&(Settings&)> ref) {
  return Field{section, std::move(key), nullptr, nullptr, std::move(ref)};
}

// The accessor returns a reference to the member, so the same entry serves for reading and
// writing. The lambdas capture nothing; array members need the loop index and are therefore
// written out by hand below.
#define KX_INT(section, key, member) Int(section, key, [](Settings& s) -> int& { return s.member; })
#define KX_BOOL(section, key, member) \
  Bool(section, key, [](Settings& s) -> bool& { return s.member; })
#define KX_TEXT(section, key, member) \
  Text(section, key, [](Settings& s) -> std::string& { return s.member; })

// The quoted names are the keys as they stand in the file. A changed spelling would make loading
// miss the value saved earlier and fall back to the default.
void AddKestrixFields(std::vector<Field>& f) {
  const auto k = kKestrix;
  f.push_back(KX_INT(k, "SaveWinPosition", kestrix.saveWinPosition));
  f.push_back(KX_INT(k, "SOT", kestrix.sot));
  f.push_back(KX_BOOL(k, "SOTLogWindow", kestrix.sotLogWindow));
  f.push_back(KX_INT(k, "Top", kestrix.top));
  f.push_back(KX_INT(k, "Left", kestrix.left));
  f.push_back(KX_INT(k, "CParamsTop", kestrix.cParamsTop));
  f.push_back(KX_INT(k, "CParamsLeft", kestrix.cParamsLeft));
  f.push_back(KX_INT(k, "SEditorTop", kestrix.sEditorTop));
  f.push_back(KX_INT(k, "SEditorLeft", kestrix.sEditorLeft));
  f.push_back(KX_INT(k, "SEditorHeight", kestrix.sEditorHeight));
  f.push_back(KX_INT(k, "SEditorWidth", kestrix.sEditorWidth));
  f.push_back(KX_INT(k, "HouseControlTop", kestrix.houseControlTop));
  f.push_back(KX_INT(k, "HouseControlLeft", kestrix.houseControlLeft));
  f.push_back(KX_INT(k, "ShipControlTop", kestrix.shipControlTop));
  f.push_back(KX_INT(k, "ShipControlLeft", kestrix.shipControlLeft));
  f.push_back(KX_INT(k, "AnimalControlTop", kestrix.animalControlTop));
  f.push_back(KX_INT(k, "AnimalControlLeft", kestrix.animalControlLeft));
  f.push_back(KX_TEXT(k, "LogPos", kestrix.logPos));
  f.push_back(KX_INT(k, "AutoOpenWin", kestrix.autoOpenWin));
  f.push_back(KX_BOOL(k, "ShowScriptNames", kestrix.showScriptNames));
  f.push_back(KX_BOOL(k, "ShowRuningScript", kestrix.showRuningScript));
  f.push_back(KX_BOOL(k, "ShowRuningScriptOnTaskbar", kestrix.showRuningScriptOnTaskbar));
  f.push_back(KX_BOOL(k, "ShowScriptNamesOnTabs", kestrix.showScriptNamesOnTabs));
  f.push_back(KX_BOOL(k, "ShowUnsavedScripts", kestrix.showUnsavedScripts));
  f.push_back(KX_INT(k, "ShowStat", kestrix.showStat));
  f.push_back(KX_INT(k, "MacrosRepCount", kestrix.macrosRepCount));
  f.push_back(KX_INT(k, "ShowCoordsInCaption", kestrix.showCoordsInCaption));
  f.push_back(KX_BOOL(k, "SaveOnExit", kestrix.saveOnExit));
  f.push_back(KX_BOOL(k, "StopUnknownCommand", kestrix.stopUnknownCommand));
  f.push_back(KX_INT(k, "ShowCharParamsScript", kestrix.showCharParamsScript));
  f.push_back(KX_BOOL(k, "ShowHex", kestrix.showHex));
  f.push_back(KX_BOOL(k, "MoveMouseBack", kestrix.moveMouseBack));
  f.push_back(KX_BOOL(k, "MoveMouseBeforeClick", kestrix.moveMouseBeforeClick));
  f.push_back(KX_BOOL(k, "UseKleft217", kestrix.useKleft217));
  f.push_back(KX_INT(k, "TypeCharParamsForm", kestrix.typeCharParamsForm));
  f.push_back(KX_INT(k, "ErrorReadCP", kestrix.errorReadCP));
  f.push_back(KX_BOOL(k, "MinToTray", kestrix.minToTray));
  f.push_back(KX_BOOL(k, "StartMinimized", kestrix.startMinimized));
  f.push_back(KX_BOOL(k, "GMPageAlarm", kestrix.gmPageAlarm));
  f.push_back(KX_INT(k, "Language", kestrix.language));
  f.push_back(KX_INT(k, "Fl", kestrix.fl));
  f.push_back(KX_INT(k, "ScriptHeight", kestrix.scriptHeight));
  f.push_back(KX_INT(k, "ScriptWidth", kestrix.scriptWidth));
  f.push_back(KX_BOOL(k, "ShowAllWindows", kestrix.showAllWindows));
  f.push_back(KX_BOOL(k, "SortSkillList", kestrix.sortSkillList));
  f.push_back(KX_INT(k, "WivVer", kestrix.wivVer));
  f.push_back(KX_BOOL(k, "RenameSelf", kestrix.renameSelf));
  f.push_back(KX_TEXT(k, "RenameSelfTo", kestrix.renameSelfTo));
  f.push_back(KX_BOOL(k, "Logging", kestrix.logging));
  f.push_back(KX_TEXT(k, "LogFont", kestrix.logFont));
  f.push_back(KX_INT(k, "LogLimitMb", kestrix.logLimitMb));
  f.push_back(KX_BOOL(k, "miShowHelpOnTaskbar", kestrix.miShowHelpOnTaskbar));
  f.push_back(KX_BOOL(k, "ShowRemainingWait", kestrix.showRemainingWait));
  f.push_back(KX_BOOL(k, "AutoOpenLog", kestrix.autoOpenLog));
  f.push_back(KX_INT(k, "OutputMessagesTo", kestrix.outputMessagesTo));
  f.push_back(KX_BOOL(k, "OutputMessagesToLogAlso", kestrix.outputMessagesToLogAlso));
  f.push_back(KX_BOOL(k, "HideUOSettings", kestrix.hideUOSettings));
  f.push_back(KX_TEXT(k, "FindImagePos", kestrix.findImagePos));
}

void AddClientClickAndScreenFields(std::vector<Field>& f) {
  f.push_back(KX_INT(kClient, "Number", client.number));
  f.push_back(KX_INT(kClient, "UOPriority", client.uoPriority));
  f.push_back(KX_BOOL(kClient, "StartUOMinimized", client.startUOMinimized));
  f.push_back(KX_BOOL(kClient, "StartUOOnly", client.startUOOnly));

  f.push_back(KX_INT(kClick, "Mouse", click.mouse));
  f.push_back(KX_TEXT(kClick, "Interval_m", click.intervalMouse));
  f.push_back(KX_TEXT(kClick, "Coords", click.coords));
  // The array counts from 0 and the file from 1, so i = 0 is "Key_1". The lambdas capture i by
  // value because they are called long after the loop has ended.
  for (size_t i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i + 1);
    f.push_back(Int(kClick, "Key_" + n, [i](Settings& s) -> int& { return s.click.key[i]; }));
    f.push_back(Text(kClick, "Interval_k" + n,
                     [i](Settings& s) -> std::string& { return s.click.intervalKey[i]; }));
    f.push_back(
        Bool(kClick, "SendBS_k" + n, [i](Settings& s) -> bool& { return s.click.sendBSKey[i]; }));
  }
  f.push_back(KX_TEXT(kClick, "Quantity_m", click.quantityMouse));
  for (size_t i = 0; i < 5; ++i) {
    f.push_back(Text(kClick, "Quantity_k" + std::to_string(i + 1),
                     [i](Settings& s) -> std::string& { return s.click.quantityKey[i]; }));
  }

  f.push_back(KX_BOOL(kScreenSaver, "Date", screenSaver.date));
  f.push_back(KX_BOOL(kScreenSaver, "Jpg", screenSaver.jpg));
  f.push_back(KX_INT(kScreenSaver, "Jpg_quality", screenSaver.jpgQuality));
  f.push_back(KX_TEXT(kScreenSaver, "Path", screenSaver.path));
  f.push_back(KX_INT(kScreenSaver, "ScreenType", screenSaver.screenType));
}

// EnableHK is a plain key and is saved even when it is off, unlike the hot keys themselves, which
// WriteHotKeys then leaves alone.
void AddScriptFields(std::vector<Field>& f) {
  const auto s = kScript;
  f.push_back(KX_INT(s, "ScriptPriority", script.scriptPriority));
  f.push_back(KX_INT(s, "InsertXY", script.insertXY));
  f.push_back(KX_BOOL(s, "Det_color", script.detColor));
  f.push_back(KX_BOOL(s, "Add_Space", script.addSpace));
  f.push_back(KX_TEXT(s, "LastObjectNum", script.lastObjectNum));
  f.push_back(KX_TEXT(s, "LastObject", script.lastObject));
  f.push_back(KX_TEXT(s, "LastObjectDesc", script.lastObjectDesc));
  f.push_back(KX_TEXT(s, "LastTargetNum", script.lastTargetNum));
  f.push_back(KX_TEXT(s, "LastTarget", script.lastTarget));
  f.push_back(KX_TEXT(s, "LastTargetDesc", script.lastTargetDesc));
  f.push_back(KX_INT(s, "Current_script", script.currentScript));
  f.push_back(KX_INT(s, "FontColor", script.fontColor));
  f.push_back(KX_TEXT(s, "FontName", script.fontName));
  f.push_back(KX_INT(s, "FontSize", script.fontSize));
  f.push_back(KX_TEXT(s, "FontNameSyn", script.fontNameSyn));
  f.push_back(KX_INT(s, "FontSizeSyn", script.fontSizeSyn));
  f.push_back(KX_INT(s, "FontStyle", script.fontStyle));
  f.push_back(KX_INT(s, "TabSize", script.tabSize));
  f.push_back(KX_TEXT(s, "ScriptDelayDef", script.scriptDelayDef));
  f.push_back(KX_TEXT(s, "PauseNil", script.pauseNil));
  f.push_back(KX_BOOL(s, "ShowScriptProcessing", script.showScriptProcessing));
  f.push_back(KX_BOOL(s, "LockOnStartup", script.lockOnStartup));
  f.push_back(KX_BOOL(s, "PauseSOnClientClose", script.pauseSOnClientClose));
  f.push_back(KX_BOOL(s, "ShowTimerVariable", script.showTimerVariable));
  f.push_back(KX_INT(s, "SendExDelayDef", script.sendExDelayDef));
  f.push_back(KX_INT(s, "MouseClickDelay", script.mouseClickDelay));
  f.push_back(KX_BOOL(s, "Knopusechki", script.knopusechki));
  f.push_back(KX_BOOL(s, "GutterVisible", script.gutterVisible));
  f.push_back(KX_BOOL(s, "SaveScriptsOnExit", script.saveScriptsOnExit));
  f.push_back(KX_BOOL(s, "SaveScriptsOnRun", script.saveScriptsOnRun));
  f.push_back(KX_BOOL(s, "ShowCommandHint", script.showCommandHint));
  f.push_back(KX_BOOL(kHotkeys, "EnableHK", hotkeys.enableHK));
  f.push_back(KX_BOOL(kHotkeys, "TransparentHotKeys", hotkeys.transparentHotKeys));
}

void AddPanelFields(std::vector<Field>& f) {
  f.push_back(KX_INT(kAlarm, "Hour", alarm.hour));
  f.push_back(KX_INT(kAlarm, "Min", alarm.min));
  f.push_back(KX_TEXT(kAlarm, "Delay", alarm.delay));

  // The first key carries no number, so the names are listed instead of being built from the index
  // as for "StoD1" to "StoD3".
  const char* coords[] = {"Coords", "Coords2", "Coords3"};
  for (size_t i = 0; i < 3; ++i) {
    f.push_back(Text(kAutoMove, coords[i],
                     [i](Settings& s) -> std::string& { return s.autoMove.coords[i]; }));
  }
  f.push_back(KX_BOOL(kAutoMove, "MoveMouse", autoMove.moveMouse));
  f.push_back(KX_TEXT(kAutoMove, "Delay", autoMove.delay));
  f.push_back(KX_TEXT(kAutoMove, "DelayAfterEnter", autoMove.delayAfterEnter));
  f.push_back(KX_BOOL(kAutoMove, "SaveCount", autoMove.saveCount));
  for (size_t i = 0; i < 3; ++i) {
    f.push_back(Bool(kAutoMove, "StoD" + std::to_string(i + 1),
                     [i](Settings& s) -> bool& { return s.autoMove.stoD[i]; }));
  }

  f.push_back(KX_TEXT(kHouseMenu, "LockDown", houseMenu.lockDown));
  f.push_back(KX_TEXT(kHouseMenu, "Secure", houseMenu.secure));
  f.push_back(KX_TEXT(kHouseMenu, "Release", houseMenu.release));
  f.push_back(KX_TEXT(kHouseMenu, "Ban", houseMenu.ban));
  f.push_back(KX_TEXT(kHouseMenu, "Trash", houseMenu.trash));
  f.push_back(KX_TEXT(kHouseMenu, "Remove", houseMenu.remove));
  f.push_back(KX_TEXT(kHouseMenu, "Strongbox", houseMenu.strongbox));

  for (size_t i = 0; i < kCustomClientKeys.size(); ++i) {
    f.push_back(Int(kCustomClient, kCustomClientKeys[i],
                    [i](Settings& s) -> int& { return s.customClient.offsets[i]; }));
  }
  // Stands apart from the loop because its value lives in clVer and not in the offsets array.
  f.push_back(KX_INT(kCustomClient, "ClVer", customClient.clVer));

  f.push_back(KX_BOOL(kLoggingErrors, "clrinvalid", loggingErrors.clrinvalid));
  f.push_back(KX_BOOL(kLoggingErrors, "FileOpError", loggingErrors.fileOpError));
  f.push_back(KX_BOOL(kLoggingErrors, "SetHKError", loggingErrors.setHKError));
  f.push_back(KX_BOOL(kLoggingErrors, "PluginLoadError", loggingErrors.pluginLoadError));
}

#undef KX_INT
#undef KX_BOOL
#undef KX_TEXT

// Every plain key, in the order of the file's tables.
const std::vector<Field>& Fields() {
  // The table is built on first use and shared from then on, so loading and saving walk the same
  // entries in the same order.
  static const std::vector<Field> fields = [] {
    std::vector<Field> f;
    AddKestrixFields(f);
    AddClientClickAndScreenFields(f);
    AddScriptFields(f);
    AddPanelFields(f);
    return f;
  }();
  return fields;
}

// The line break between the parts keeps different pairs apart: section "A" with key "BC" would
// otherwise give the same text as "AB" with "C". Reader::Problem and Writer::Write must both build
// the key here to find each other's entries.
std::string UnreadKey(std::string_view section, std::string_view key) {
  return std::string(section) + "\n" + std::string(key);
}

// Reading: each key on its own, so that one malformed value costs only that key.
class Reader {
 public:
  // `problems` may be null; values that cannot be read are then still noted in the settings, only
  // not reported.
  Reader(const TMyMemIniFile& ini, Settings& settings, std::vector<SettingsProblem>* problems)
      : ini_(ini), settings_(settings), problems_(problems) {}

  void Read(const Field& field) {
    std::optional<std::string> text = ini_.Value(field.section, field.key);
    // An absent key leaves the member at the default that the struct gave it and is no problem.
    if (!text) return;
    if (field.text) {
      field.text(settings_) = *text;
    } else if (field.integer) {
      int& value = field.integer(settings_);
      if (auto parsed = ParseIniInteger(*text)) {
        value = *parsed;
      } else {
        // The value passed on is the default still in the member, formatted just as Writer formats
        // it. The two formats must stay equal, or Writer would not recognise an unchanged value
        // and would overwrite the file's text.
        Problem(field.section, field.key, *text, "a whole number", std::to_string(value));
      }
    } else {
      bool& value = field.boolean(settings_);
      if (auto parsed = ParseIniBool(*text)) {
        value = *parsed;
      } else {
        Problem(field.section, field.key, *text, "0 or 1", value ? "1" : "0");
      }
    }
  }

  void Problem(std::string_view section, std::string_view key, const std::string& text,
               const char* expected, std::string substitute) {
    // Always recorded, whether or not the caller wants a list of problems, because a later save
    // depends on it.
    settings_.unreadKeys[UnreadKey(section, key)] = std::move(substitute);
    if (problems_) {
      problems_->push_back(SettingsProblem{std::string(section), std::string(key), text, expected});
    }
  }

  const TMyMemIniFile& ini() const { return ini_; }
  Settings& settings() { return settings_; }

 private:
  const TMyMemIniFile& ini_;
  Settings& settings_;
  std::vector<SettingsProblem>* problems_;
};

void ReadScriptList(Reader& reader) {
  const TMyMemIniFile& ini = reader.ini();
  for (int n = 0; n <= 99; ++n) {
    const std::string number = std::to_string(n);
    const bool markedNone = n == 0 || n == 99;  // "x": no file
    // Slots 0 and 99 fall back to "x" and the others to an empty name, and either means that the
    // slot is skipped. In slots 1 to 98 an "x" would count as a file name.
    std::string file = ini.ReadString(kScript, "Last_script" + number, markedNone ? "x" : "");
    if (file.empty() || (markedNone && file == "x")) continue;
    std::string delay = ini.ReadString(kScript, "Script_delay" + number, n == 0 ? "100" : "99");
    // Skipped slots leave gaps, so the entry carries its own number; its place in the vector says
    // nothing about the slot.
    reader.settings().script.scripts.push_back(RememberedScript{n, file, delay});
  }
}

void ReadHotKeys(Reader& reader) {
  const TMyMemIniFile& ini = reader.ini();
  HotKeySettings& hotkeys = reader.settings().hotkeys;
  for (size_t i = 0; i < kBuiltInHotKeyKeys.size(); ++i) {
    // A built-in hot key absent from the file keeps its default; one that is present is replaced
    // by whatever ParseHotKeyValue makes of its text.
    if (auto text = ini.Value(kHotkeys, kBuiltInHotKeyKeys[i])) {
      hotkeys.builtIn[i] = ParseHotKeyValue(*text);
    }
  }
  for (int n = 0; n <= 98; ++n) {
    auto start = ini.Value(kHotkeys, "ScriptHKList_" + std::to_string(n));
    auto pause = ini.Value(kHotkeys, "ScriptHKList_Pause_" + std::to_string(n));
    // One of the two keys is enough to create a row, and the other is then parsed as empty text.
    // As with the script tabs, the row keeps its number because rows may be missing in between.
    if (!start && !pause) continue;
    hotkeys.scripts.push_back(ScriptHotKeySetting{n, ParseHotKeyValue(start.value_or("")),
                                                  ParseHotKeyValue(pause.value_or(""))});
  }
}

// A template line is written in double quotes; a line that lost them is taken as it is.
std::string Unquote(std::string text) {
  // The length test keeps a line made of a single quote whole, as that one character is both its
  // front and its back. Only the outer pair goes, so quotes inside the line survive.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

void ReadTemplateAndRecentFiles(Reader& reader) {
  const TMyMemIniFile& ini = reader.ini();
  Settings& settings = reader.settings();
  for (const std::string& key : ini.ReadSection(kTemplate)) {
    settings.scriptTemplate.push_back(Unquote(ini.ReadString(kTemplate, key, "")));
  }
  for (int i = 0; i < 10; ++i) {
    std::string file = ini.ReadString(kLastScripts, "Line_" + std::to_string(i), "");
    // Empty slots are dropped and the list closes up: with only Line_0 and Line_2 filled, the
    // files get places 0 and 1.
    if (!file.empty()) settings.recentFiles.push_back(std::move(file));
  }
}

std::string FormatHighlighter(const HighlighterAttribute& a) {
  return std::to_string(a.background) + "," + std::to_string(a.foreground) + "," +
         std::to_string(a.style);
}

void ReadHighlighter(Reader& reader) {
  const TMyMemIniFile& ini = reader.ini();
  for (const std::string& key : ini.ReadSection(kHighlighter)) {
    const std::string text = ini.ReadString(kHighlighter, key, "");
    // The added comma closes the last item, which SplitSettingsList would drop if it were empty:
    // "1,2," gives two parts, "1,2,," gives three. The resize then fills up a short list with
    // empty parts, so the three reads below are within bounds.
    std::vector<std::string> parts = SplitSettingsList(text + ",");
    parts.resize(3);
    HighlighterAttribute attribute{key};
    auto background = ParseIniInteger(parts[0]);
    auto foreground = ParseIniInteger(parts[1]);
    auto style = ParseIniInteger(parts[2]);
    // Each number counts on its own, so "5,x,2" still sets the background to 5 and the style to 2,
    // and only the foreground keeps its default.
    if (background) attribute.background = *background;
    if (foreground) attribute.foreground = *foreground;
    if (style) attribute.style = *style;
    if (!background || !foreground || !style) {
      // The substitute is the mended attribute in the same format that SaveSettings writes. As
      // long as the look is unchanged, the two texts agree and the malformed line stays in the
      // file.
      reader.Problem(kHighlighter, key, text, "three whole numbers", FormatHighlighter(attribute));
    }
    reader.settings().highlighter.push_back(std::move(attribute));
  }
}

// Writing: a key whose file text could not be read keeps that text unless its value has
// been changed since.
class Writer {
 public:
  Writer(const Settings& settings, TMyMemIniFile& ini) : settings_(settings), ini_(ini) {}

  void Write(std::string_view section, std::string_view key, const std::string& text) {
    // The file's text is kept only if the key was unreadable, the value still equals the one used
    // in its place, and the key exists in this file. With TabSize=abc, saving the default leaves
    // "abc" alone, saving any other size replaces it, and a file without the key gets the default
    // written.
    auto unread = settings_.unreadKeys.find(UnreadKey(section, key));
    if (unread != settings_.unreadKeys.end() && unread->second == text &&
        ini_.ValueExists(section, key)) {
      return;
    }
    ini_.WriteString(section, key, text);
  }

  void Write(const Field& field) {
    // The tables only read through the references; the settings are not changed.
    Settings& settings = const_cast<Settings&>(settings_);
    // The tests follow the order in Reader::Read. Booleans are written as "1" or "0", the form in
    // which Reader notes its substitutes.
    if (field.text) {
      Write(field.section, field.key, field.text(settings));
    } else if (field.integer) {
      Write(field.section, field.key, std::to_string(field.integer(settings)));
    } else {
      Write(field.section, field.key, field.boolean(settings) ? "1" : "0");
    }
  }

 private:
  const Settings& settings_;
  TMyMemIniFile& ini_;
};

void WriteHotKeys(const HotKeySettings& hotkeys, TMyMemIniFile& ini) {
  if (!hotkeys.enableHK) return;  // while hot keys are off, the file keeps its values
  for (size_t i = 0; i < kBuiltInHotKeyKeys.size(); ++i) {
    ini.WriteString(kHotkeys, kBuiltInHotKeyKeys[i], FormatHotKeyValue(hotkeys.builtIn[i]));
  }
  // Only the rows in the list are written. Keys of rows that are not in it stay in the file as
  // they are.
  for (const ScriptHotKeySetting& row : hotkeys.scripts) {
    const std::string n = std::to_string(row.number);
    ini.WriteString(kHotkeys, "ScriptHKList_" + n, FormatHotKeyValue(row.start));
    ini.WriteString(kHotkeys, "ScriptHKList_Pause_" + n, FormatHotKeyValue(row.pause));
  }
}

void WriteMoveCounts(const AutoMoveSettings& autoMove, Writer& writer) {
  // Without saveCount the stored counts are neither written nor removed, and LoadSettings does not
  // read them. They go through Writer so that an unreadable count is kept like any plain key.
  if (!autoMove.saveCount) return;
  for (size_t i = 0; i < 3; ++i) {
    writer.Write(kAutoMove, "MoveCount" + std::to_string(i + 1),
                 std::to_string(autoMove.moveCount[i]));
  }
}

}  // namespace

// For TabSize=abc this gives "Settings: [Script] TabSize=abc is not a whole number; the default is
// used."
std::string SettingsProblem::Describe() const {
  return "Settings: [" + section + "] " + key + "=" + text + " is not " + expected +
         "; the default is used.";
}

// Never fails as a whole: each unreadable value costs only itself and is added to `problems` if
// that is not null. The settings are filled through the reference that Reader holds, so what the
// list functions append lands in the returned object.
Settings LoadSettings(const TMyMemIniFile& ini, std::vector<SettingsProblem>* problems) {
  Settings settings;
  Reader reader(ini, settings, problems);
  for (const Field& field : Fields()) reader.Read(field);
  // This has to follow the table walk, since saveCount is itself a plain key. The counts are not
  // in the table because they are read only when it is set.
  if (settings.autoMove.saveCount) {
    for (size_t i = 0; i < 3; ++i) {
      reader.Read(Int(kAutoMove, "MoveCount" + std::to_string(i + 1),
                      [i](Settings& s) -> int& { return s.autoMove.moveCount[i]; }));
    }
  }
  ReadScriptList(reader);
  ReadHotKeys(reader);
  ReadTemplateAndRecentFiles(reader);
  ReadHighlighter(reader);
  return settings;
}

// Changes only the ini object; SaveSettingsFile calls UpdateFile afterwards. The script template,
// the recent files and the macro buttons are not written here but by their own functions.
void SaveSettings(const Settings& settings, TMyMemIniFile& ini) {
  Writer writer(settings, ini);
  for (const Field& field : Fields()) writer.Write(field);
  // An empty version is not written, so a version already in the file stays. The key is in no
  // table and LoadSettings does not fill it.
  if (!settings.client.version.empty()) {
    ini.WriteString(kClient, "Version", settings.client.version);
  }
  WriteScriptList(settings.script, ini);
  WriteMoveCounts(settings.autoMove, writer);
  WriteHotKeys(settings.hotkeys, ini);
  for (const HighlighterAttribute& attribute : settings.highlighter) {
    writer.Write(kHighlighter, attribute.name, FormatHighlighter(attribute));
  }
}

// The keys of tabs without a file go; the others are rewritten in place, so that saving
// an unchanged list leaves the file as it was.
void WriteScriptList(const ScriptSettings& script, TMyMemIniFile& ini) {
  ini.WriteInteger(kScript, "Current_script", script.currentScript);
  for (int n = 0; n <= 99; ++n) {
    const std::string number = std::to_string(n);
    const RememberedScript* remembered = nullptr;
    for (const RememberedScript& entry : script.scripts) {
      // An entry without a file name counts as absent. If two entries share a number, the later
      // one is saved.
      if (entry.number == n && !entry.fileName.empty()) remembered = &entry;
    }
    if (!remembered) {
      // Both keys go together, so that a delay does not stay behind for a slot without a file.
      // ReadScriptList then finds no name and skips the slot.
      ini.DeleteKey(kScript, "Last_script" + number);
      ini.DeleteKey(kScript, "Script_delay" + number);
      continue;
    }
    ini.WriteString(kScript, "Last_script" + number, remembered->fileName);
    ini.WriteString(kScript, "Script_delay" + number, remembered->lineDelay);
  }
}

// Stores this one key without a full save. SaveSettings writes the same key from kestrix.language,
// so that member must be kept in step or the next full save brings the earlier value back.
void WriteLanguage(int languageCode, TMyMemIniFile& ini) {
  ini.WriteInteger(kKestrix, "Language", languageCode);
}

// Shares its key with kestrix.fl, which has to follow the new version for the same reason as the
// language.
void WriteAboutShownVersion(int version, TMyMemIniFile& ini) {
  ini.WriteInteger(kKestrix, "Fl", version);
}

void WriteRecentFiles(const std::vector<std::string>& files, TMyMemIniFile& ini) {
  // The file has ten slots, Line_0 to Line_9. Files after the tenth are not stored, and slots
  // beyond a shorter list are deleted so that earlier names do not come back on the next load.
  for (size_t i = 0; i < 10; ++i) {
    const std::string key = "Line_" + std::to_string(i);
    if (i < files.size()) {
      ini.WriteString(kLastScripts, key, files[i]);
    } else {
      ini.DeleteKey(kLastScripts, key);
    }
  }
}

void WriteScriptTemplate(const std::vector<std::string>& lines, TMyMemIniFile& ini) {
  // The section is emptied first, because a shorter template would otherwise leave the last lines
  // of a longer one behind.
  ini.EraseSection(kTemplate);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Reading strips just this outer pair, so a line that itself begins and ends with quotes comes
    // back unchanged. The numbers only keep the keys apart; loading takes the lines in the order
    // in which ReadSection lists them.
    ini.WriteString(kTemplate, "line" + std::to_string(i), "\"" + lines[i] + "\"");
  }
}

// Returns exactly `count` buttons, or none for a count of 0 or less. Sections count from 1, so
// buttons[0] comes from "Makros_1".
std::vector<MacroButton> LoadMacroButtons(const TMyMemIniFile& ini, int count) {
  std::vector<MacroButton> buttons;
  // Every button the bar shows has its record, the last one too.
  for (int n = 1; n <= count; ++n) {
    const std::string section = "Makros_" + std::to_string(n);
    MacroButton button;
    // The new button's own members serve as fallbacks, so a missing section yields a default
    // button and the following buttons keep their places.
    button.name = ini.ReadString(section, "Name", button.name);
    button.enter = ini.ReadBool(section, "Enter", button.enter);
    button.pause = ini.ReadString(section, "Pause", button.pause);
    for (size_t i = 0; i < 3; ++i) {
      button.strings[i] = ini.ReadString(section, "String_" + std::to_string(i + 1), "");
    }
    buttons.push_back(std::move(button));
  }
  return buttons;
}

void SaveMacroButtons(const std::vector<MacroButton>& buttons, TMyMemIniFile& ini) {
  // One section for every record the bar holds, up to its widest screen's 22 buttons.
  for (size_t n = 1; n <= buttons.size(); ++n) {
    // The section number is one more than the index, as in LoadMacroButtons; the two must agree or
    // the buttons would move by one at each load.
    const MacroButton& button = buttons[n - 1];
    const std::string section = "Makros_" + std::to_string(n);
    ini.WriteString(section, "Name", button.name);
    ini.WriteBool(section, "Enter", button.enter);
    ini.WriteString(section, "Pause", button.pause);
    for (size_t i = 0; i < 3; ++i) {
      ini.WriteString(section, "String_" + std::to_string(i + 1), button.strings[i]);
    }
  }
}

// The file's state and the list of problems are returned beside the settings, so the caller can
// tell what was found and report it. The ini object lives only for this call.
SettingsFile LoadSettingsFile(const std::filesystem::path& path) {
  TMyMemIniFile ini(path);
  SettingsFile file;
  file.state = ini.State();
  file.settings = LoadSettings(ini, &file.problems);
  return file;
}

// Opens the file anew instead of reusing the object from loading, so keys that SaveSettings does
// not touch come from the file as it is now. The outcome of UpdateFile goes back to the caller,
// who has to check it to learn whether the save worked.
IniWriteOutcome SaveSettingsFile(const std::filesystem::path& path, const Settings& settings) {
  TMyMemIniFile ini(path);
  SaveSettings(settings, ini);
  return ini.UpdateFile();
}

// Each comma ends an item, and text after the last comma is one more only if it is not empty. So
// "a,,b" gives three items with an empty one in the middle, "a,b," gives two and an empty text
// gives none.
std::vector<std::string> SplitSettingsList(std::string_view text) {
  std::vector<std::string> items;
  size_t start = 0;
  for (size_t comma = text.find(','); comma != std::string_view::npos;
       comma = text.find(',', start)) {
    items.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  if (start < text.size()) items.emplace_back(text.substr(start));
  return items;
}

// The comma after the last item lets SplitSettingsList restore the list even if that item is
// empty: "a" and "" become "a,,", which splits into the same two. An item that contains a comma
// would come back as two.
std::string JoinSettingsList(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += item + ",";
  return text;
}

// All or nothing: a wrong number of items or one unreadable item gives no list. The added comma
// makes an empty last item count, so for a count of 2 "1,2" is accepted, while "1,2," has three
// parts and is refused.
std::optional<std::vector<int>> ParseIntList(std::string_view text, size_t count) {
  std::vector<std::string> parts = SplitSettingsList(std::string(text) + ",");
  if (parts.size() != count) return std::nullopt;
  std::vector<int> values;
  for (const std::string& part : parts) {
    auto value = ParseIniInteger(part);
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

// Missing or unreadable numbers fall back one by one: "Name,10" gives size 10, colour -1 and style
// 0. The resize makes all four parts exist and drops any beyond them.
LogFontSetting ParseLogFont(std::string_view text) {
  std::vector<std::string> parts = SplitSettingsList(std::string(text) + ",");
  parts.resize(4);
  LogFontSetting font;
  font.name = parts[0];
  font.size = ParseIniInteger(parts[1]).value_or(8);
  font.colour = ParseIniInteger(parts[2]).value_or(-1);
  font.style = ParseIniInteger(parts[3]).value_or(0);
  return font;
}

// Writes the four parts in the order ParseLogFont expects. A comma in the font name would shift
// the numbers when the text is read back.
std::string FormatLogFont(const LogFontSetting& font) {
  return font.name + "," + std::to_string(font.size) + "," + std::to_string(font.colour) + "," +
         std::to_string(font.style);
}

}  // namespace kestrix

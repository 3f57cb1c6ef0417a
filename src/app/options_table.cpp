/*
 * Describes each option as a row of data with small accessor functions, so that showing, finding
 * and copying options need no code of their own per setting. The macros turn a settings field into
 * captureless lambdas, which convert to the plain function pointers an OptionEntry holds; the
 * field has to be a macro argument because such a pointer can carry no state. MakeEntries lists
 * the rows, OptionEntries builds them once and keeps them, and FindOption and CopyOptions walk
 * that one list. Several rows may share a field, as bits or as alternative values, so the setters
 * are written to leave their neighbours' part alone, and row order matters where two bits exclude
 * each other.
 */
#include "app/options_table.h"

namespace kestrix {

namespace {

// One entry per control; each macro writes the accessors of one settings field.
#define KX_FLAG(name, caption, group, field)                         \
  OptionEntry {                                                      \
    name, caption, group, OptionKind::Flag, 0, 1,                    \
        [](const Settings& s) { return static_cast<int>(s.field); }, \
        [](Settings& s, int v) { s.field = v != 0; }                 \
  }
// A bit of a bits field, as a check box.
#define KX_BIT(name, caption, group, field, mask)                                      \
  OptionEntry {                                                                        \
    name, caption, group, OptionKind::Flag, 0, 1,                                      \
        [](const Settings& s) { return (s.field & (mask)) != 0 ? 1 : 0; },             \
        [](Settings& s, int v) { s.field = v ? s.field | (mask) : s.field & ~(mask); } \
  }
// A bit that excludes another of the same field: setting it clears the other. Where a
// file holds both, only the one marked winner shows, as the engine obeys only that one,
// and clearing the winner clears the hidden one with it.
#define KX_EXCLUSIVE_BIT(name, caption, group, field, mask, other, winner)                        \
  OptionEntry {                                                                                   \
    name, caption, group, OptionKind::Flag, 0, 1,                                                 \
        [](const Settings& s) {                                                                   \
          return (s.field & (mask)) != 0 && ((winner) || (s.field & (other)) == 0) ? 1 : 0;       \
        },                                                                                        \
        [](Settings& s, int v) {                                                                  \
          s.field =                                                                               \
              v ? (s.field | (mask)) & ~(other) : s.field & ~((mask) | ((winner) ? (other) : 0)); \
        }                                                                                         \
  }
// Several entries share one field, each with its own value, and the one whose value the field
// holds reads as 1. Setting 0 does nothing on purpose: when the choice moves from 4 to 2, the
// entry for 2 writes the field, and the 0 sent to the entry for 4 must not disturb it, whichever
// of the two comes first. A field with a value that no entry names reads as 0 for the whole group.
#define KX_CHOICE(name, caption, group, field, value)                                          \
  OptionEntry {                                                                                \
    name, caption, group, OptionKind::Choice, 0, 1,                                            \
        [](const Settings& s) { return s.field == (value) ? 1 : 0; }, [](Settings& s, int v) { \
          if (v) s.field = (value);                                                            \
        }                                                                                      \
  }
// The range is only recorded in the entry as min and max. Neither accessor clamps, so a caller of
// set has to keep to the range itself, and get returns whatever the field holds, even a number
// outside it.
#define KX_NUMBER(name, caption, group, field, low, high)            \
  OptionEntry {                                                      \
    name, caption, group, OptionKind::Number, low, high,             \
        [](const Settings& s) { return static_cast<int>(s.field); }, \
        [](Settings& s, int v) { s.field = v; }                      \
  }
// The int accessors are null here, so a caller must look at kind before calling one. The written
// return type matters: without it the lambda would return a copy and would not convert to the
// getText pointer. The reference leads into the Settings object itself, so it shows later changes
// and must not outlive that object.
#define KX_TEXT(name, caption, group, field)                             \
  OptionEntry {                                                          \
    name, caption, group, OptionKind::Text, 0, 0, nullptr, nullptr,      \
        [](const Settings& s) -> const std::string& { return s.field; }, \
        [](Settings& s, const std::string& v) { s.field = v; }           \
  }

// Entries belong to the same group box when their group text is the same, so each caption is kept
// once here and shared by its rows.
constexpr const char* kShots = "Сохранять скриншот...";
constexpr const char* kGame = "Ultima Online";
// Six rows of this group are bits of kestrix.sot; the log window's is a flag in a field of its
// own.
constexpr const char* kOnTop = "Располагать поверх всех окон...";
// The bits of saveWinPosition are numbered apart from those of sot: the Kestrix window is 4 here
// and 32 there, the script window 1 here and 4 there. A mask can't be carried over from one group
// to the other.
constexpr const char* kPlaces = "Запоминать положение окон...";
// The group has a single row, bit 2 of autoOpenWin; its setter keeps the other bits of that field
// as they are.
constexpr const char* kOpen = "При запуске Kestrix'a открывать окна... ";
constexpr const char* kCoords = "Отображать координаты курсора";
// Where messages go is one choice of three (values 2, 1 and 0), while copying them to the log as
// well is a separate flag that can go with any of them.
constexpr const char* kLog = "Log";
constexpr const char* kErrors = "Выводить в лог ошибки";
constexpr const char* kScripts = "Scripts";
constexpr const char* kMouse = "Mouse";
constexpr const char* kMacro = "Макрос";

// A new option needs only a row here, since lookup and copying work from the list. Keep names
// unique, as FindOption stops at the first match, and keep the rows of a group together. The row
// that stops on a read error must stay ahead of the one that pauses, for the reason given at
// CopyOptions. A doubled ampersand in a caption is shown by Qt as one, since a single one would
// mark a shortcut key.
std::vector<OptionEntry> MakeEntries() {
  return {
      KX_FLAG("miLockOnStartup", "Прикреплять все скрипты при старте Kestrix'a", "",
              script.lockOnStartup),
      KX_CHOICE("miSaveScrActiweWindow", "Активное окно", kShots, screenSaver.screenType, 4),
      KX_CHOICE("miSaveScrWorkWindow", "Рабочее окно", kShots, screenSaver.screenType, 2),
      KX_CHOICE("miSaveScrAllScreen", "Весь экран", kShots, screenSaver.screenType, 0),
      KX_FLAG("miSortSkillList", "Сортировать список умений", kGame, kestrix.sortSkillList),
      KX_FLAG("cbSUOMin", "Запускать клиент свернутым", kGame, client.startUOMinimized),
      KX_FLAG("StartUOOnly", "Только запускать клиент", kGame, client.startUOOnly),
      // Stopping and pausing on a failed read exclude each other; stopping wins.
      KX_EXCLUSIVE_BIT("miStopSErrorRead", "Ошибка чтения параметров: остановить скрипт", kGame,
                       kestrix.errorReadCP, 1, 2, true),
      KX_EXCLUSIVE_BIT("miPauseSErrorRead", "Ошибка чтения параметров: пауза скрипта", kGame,
                       kestrix.errorReadCP, 2, 1, false),
      KX_BIT("miInformErrorRead", "Ошибка чтения параметров: сообщить", kGame, kestrix.errorReadCP,
             4),
      KX_CHOICE("miSCPscript", "Параметры персонажа: в скрипте", kGame,
                kestrix.showCharParamsScript, 0),
      KX_CHOICE("miSCPtopuo", "Параметры персонажа: поверх клиента", kGame,
                kestrix.showCharParamsScript, 1),
      KX_CHOICE("miSCPkestrix", "Параметры персонажа: в окне Kestrix", kGame,
                kestrix.showCharParamsScript, 2),
      KX_FLAG("miMinToTray", "Сворачивать Kestrix в трей", "", kestrix.minToTray),
      KX_BIT("cbSOT", "Kestrix", kOnTop, kestrix.sot, 32),
      KX_BIT("miSOTShipControl", "Ship Control", kOnTop, kestrix.sot, 16),
      KX_BIT("miSOTHouseControl", "House Control", kOnTop, kestrix.sot, 8),
      KX_BIT("miSOTAnimalVendor", "Animal && Vendor", kOnTop, kestrix.sot, 1),
      KX_BIT("miSOTCharParameters", "Char Parameters", kOnTop, kestrix.sot, 2),
      KX_BIT("miSOTScriptWindow", "Окно скрипта", kOnTop, kestrix.sot, 4),
      KX_FLAG("miSOTLogWindow", "Log Window", kOnTop, kestrix.sotLogWindow),
      KX_BIT("miSPosKestrix", "Kestrix'a", kPlaces, kestrix.saveWinPosition, 4),
      KX_BIT("miSPosS", "Окна скрипта", kPlaces, kestrix.saveWinPosition, 1),
      KX_BIT("miSPosCP", "Char Parameters", kPlaces, kestrix.saveWinPosition, 2),
      KX_BIT("miSPosHC", "House Control", kPlaces, kestrix.saveWinPosition, 16),
      KX_BIT("miSPosSC", "Ship Control", kPlaces, kestrix.saveWinPosition, 8),
      KX_BIT("miSPosAC", "Animal && Vendor", kPlaces, kestrix.saveWinPosition, 32),
      KX_BIT("miAutoOpenCP", "Char Parameters", kOpen, kestrix.autoOpenWin, 2),
      KX_FLAG("miShowAllWindows", "Показывать все окна", "", kestrix.showAllWindows),
      KX_FLAG("miRenameSelf", "Переименовывать Kestrix", "", kestrix.renameSelf),
      KX_TEXT("eRenameSelf", "", "", kestrix.renameSelfTo),
      KX_FLAG("miTransparentHotKeys", "'Прозрачные' хоткеи", "", hotkeys.transparentHotKeys),
      KX_CHOICE("miSKNone", "Нет", kCoords, kestrix.showCoordsInCaption, 0),
      KX_CHOICE("miSKRel", "Относительные", kCoords, kestrix.showCoordsInCaption, 1),
      KX_CHOICE("miSKAbs", "Абсолютные", kCoords, kestrix.showCoordsInCaption, 2),
      KX_FLAG("miShowTimerVar", "Отображать переменную timer", "", script.showTimerVariable),
      KX_FLAG("miShowHex", "Отображать числа в hex формате", "", kestrix.showHex),
      KX_FLAG("miShowHelpOnTaskbar", "Отображать окна справки на панели задач", "",
              kestrix.miShowHelpOnTaskbar),
      KX_FLAG("miSaveScriptsOnExit", "Сохранять скрипты при выходе", "", script.saveScriptsOnExit),
      KX_FLAG("miSaveOnExit", "Сохранять настройки при выходе", "", kestrix.saveOnExit),
      KX_FLAG("miLogging", "Записывать лог в файл", kLog, kestrix.logging),
      KX_FLAG("miAutoOpenLog", "Автоматически открывать лог", kLog, kestrix.autoOpenLog),
      KX_CHOICE("miToMessageBox", "Сообщения: в окно", kLog, kestrix.outputMessagesTo, 2),
      KX_CHOICE("miToHint", "Сообщения: в подсказку", kLog, kestrix.outputMessagesTo, 1),
      KX_CHOICE("miToDevnull", "Сообщения: никуда", kLog, kestrix.outputMessagesTo, 0),
      KX_FLAG("miToLog", "Сообщения: также в лог", kLog, kestrix.outputMessagesToLogAlso),
      KX_FLAG("miELclrinvalid", "Определения цвета", kErrors, loggingErrors.clrinvalid),
      KX_FLAG("miFileOpError", "Файловых операций", kErrors, loggingErrors.fileOpError),
      KX_FLAG("miSetHKError", "Назначения горячих клавиш", kErrors, loggingErrors.setHKError),
      KX_FLAG("miPluginLoadError", "Загрузки плагинов", kErrors, loggingErrors.pluginLoadError),
      KX_FLAG("miKnopusechki_onoff", "Кнопки старта на закладках", kScripts, script.knopusechki),
      KX_FLAG("cbShowUnsavedScripts", "Отмечать несохраненные скрипты", kScripts,
              kestrix.showUnsavedScripts),
      KX_FLAG("cbShowScriptNamesOnTabs", "Имена скриптов под закладками", kScripts,
              kestrix.showScriptNamesOnTabs),
      KX_FLAG("miShowSFNames", "Подсказка с именем файла", kScripts, kestrix.showScriptNames),
      KX_FLAG("miShowRuningScript", "Выделять запущенные скрипты", kScripts,
              kestrix.showRuningScript),
      KX_FLAG("miShowRuningScriptOnTaskbar", "Запущенные скрипты в заголовке", kScripts,
              kestrix.showRuningScriptOnTaskbar),
      KX_FLAG("miStopSUncC", "Останавливать на неизвестной команде", kScripts,
              kestrix.stopUnknownCommand),
      KX_FLAG("miPauseSOnClientClose", "Пауза при закрытии клиента", kScripts,
              script.pauseSOnClientClose),
      KX_FLAG("miShowScriptProcessing", "Показывать выполнение", kScripts,
              script.showScriptProcessing),
      KX_FLAG("miShowRemainingWait", "Показывать остаток ожидания", kScripts,
              kestrix.showRemainingWait),
      KX_FLAG("miGutterVisible", "Номера строк", kScripts, script.gutterVisible),
      KX_FLAG("miShowCommandHint", "Подсказки команд", kScripts, script.showCommandHint),
      KX_FLAG("miAddSp", "Пробел после вставки", kScripts, script.addSpace),
      KX_NUMBER("seTabSize", "Ширина табуляции", kScripts, script.tabSize, 1, 32),
      KX_TEXT("eScriptDelayDef", "Задержка по умолчанию", kScripts, script.scriptDelayDef),
      KX_TEXT("edPauseNil", "Задержка пустых строк", kScripts, script.pauseNil),
      KX_FLAG("miMoveMouseBack", "Возвращать мышь", kMouse, kestrix.moveMouseBack),
      KX_FLAG("miMoveMouseBeforeClick", "Двигать мышь перед кликом", kMouse,
              kestrix.moveMouseBeforeClick),
      KX_FLAG("miUseKleft217", "kleft 217", kMouse, kestrix.useKleft217),
      KX_FLAG("cbMoveLeftCl", "Автоперемещение мышью", kMouse, autoMove.moveMouse),
      KX_NUMBER("seMouseClicksDelay", "Задержка кликов, мс", kMouse, script.mouseClickDelay, 0,
                10000),
      KX_NUMBER("seSendExDelayDef", "Задержка sendex, мс", kMouse, script.sendExDelayDef, 0, 10000),
      KX_FLAG("miStartMinimized", "Запускать свернутым", "", kestrix.startMinimized),
      KX_NUMBER("semiRepeat", "Повторов", kMacro, kestrix.macrosRepCount, -1000, 1000),
      KX_FLAG("miSaveScriptsOnRun", "Сохранять скрипты перед запуском", "",
              script.saveScriptsOnRun),
      KX_FLAG("cbHideUOSettings", "Скрыть связанное с Ultima Online", "", kestrix.hideUOSettings),
  };
}

#undef KX_FLAG
#undef KX_BIT
#undef KX_CHOICE
#undef KX_NUMBER
#undef KX_TEXT

}  // namespace

// The list is built at the first call, which C++ guarantees happens once even with several
// threads, and is const afterwards. References to it and pointers into it therefore stay valid for
// the rest of the program's run.
const std::vector<OptionEntry>& OptionEntries() {
  static const std::vector<OptionEntry> entries = MakeEntries();
  return entries;
}

// Compares the text of the names, case included: "semiRepeat" is found, "semirepeat" is not. An
// unknown name gives null, so check the result before using it. The pointer leads into the shared
// list and is not the caller's to free.
const OptionEntry* FindOption(const std::string& name) {
  for (const OptionEntry& entry : OptionEntries()) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

// Settings that no row covers keep their value in the target, and so do uncovered bits: with
// autoOpenWin 2 in the source and 5 in the target the result is 7. If the source of a choice holds
// a value that no row names, every row reads 0, nothing is written and the target keeps its old
// choice.
void CopyOptions(const Settings& from, Settings& to) {
  for (const OptionEntry& entry : OptionEntries()) {
    // Text rows have only the text accessors and the other kinds only the int ones, so calling the
    // wrong pair would call a null pointer.
    if (entry.kind == OptionKind::Text) {
      entry.setText(to, entry.getText(from));
    } else {
      // Order counts for errorReadCP. With 2 (pause) in the source and 1 (stop) in the target, the
      // stop row reads 0 and clears both bits, then the pause row sets 2. The other way round, the
      // pause row would set 2 and the stop row's 0 would clear it again, leaving 0. A source
      // holding both bits, 3, arrives as 1.
      entry.set(to, entry.get(from));
    }
  }
}

}  // namespace kestrix

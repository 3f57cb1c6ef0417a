/*
 * Carries settings between the plain Settings struct and the live RunnerOptions and MouseOptions,
 * in both directions, and picks the language code from a setting and the user's locale.
 * ApplySettingsToRun pushes loaded values into the options, and CollectRunSettings reads the same
 * values back before a save, so a value added to one needs its counterpart in the other.
 * Out-of-range numbers are filtered only on the way in.
 */
#include "app/settings_apply.h"

#include <cstdlib>
#include <filesystem>

#include "app/client_settings.h"
#include "app/language_choice.h"
#include "base/cp1251.h"

namespace kestrix {

namespace {

// Many numbers collapse into Devnull, for example 0, 7 and -1, so the way back needs the earlier
// number as well as the enum value.
MessageOutput OutputFromSetting(int value) {
  return value == 1   ? MessageOutput::Hint
         : value == 2 ? MessageOutput::MessageBox
                      : MessageOutput::Devnull;
}

// Messages sent nowhere keep the file's own "nowhere" value when it had one.
int SettingFromOutput(MessageOutput output, int previous) {
  switch (output) {
    case MessageOutput::Hint:
      return 1;
    case MessageOutput::MessageBox:
      return 2;
    case MessageOutput::Devnull:
      // With a previous value of 7 the result is 7; with 2, which would read back as a message
      // box, it is 0.
      return previous == 1 || previous == 2 ? 0 : previous;
  }
  return previous;
}

}  // namespace

void ApplySettingsToRun(const Settings& settings, RunnerOptions& options, MouseOptions& mouse) {
  const KestrixSettings& k = settings.kestrix;
  const ScriptSettings& s = settings.script;
  options.stopOnUnknownCommand = k.stopUnknownCommand;
  options.showRemainingWait = k.showRemainingWait;
  options.output = OutputFromSetting(k.outputMessagesTo);
  options.toLog = k.outputMessagesToLogAlso;
  options.showAllWindows = k.showAllWindows;
  // Both are item indexes of short lists; a value no list has is left alone.
  if (k.wivVer >= 0 && k.wivVer <= 255) options.postMethod = k.wivVer;
  // A number of 300 leaves clientVersion as it was, and a later CollectRunSettings replaces the
  // 300 with the version in use.
  if (settings.client.number >= 0 && settings.client.number <= 255) {
    options.clientVersion = settings.client.number;
  }
  // A quality outside the JPEG range keeps the one in use.
  const int quality = settings.screenSaver.jpgQuality;
  if (quality >= 1 && quality <= 100) options.jpegQuality = quality;
  options.showScriptProcessing = s.showScriptProcessing;
  options.showTimerVar = s.showTimerVariable;
  options.pauseOnClientClose = s.pauseSOnClientClose;
  options.mouseClicksDelay = s.mouseClickDelay;
  options.sendExDelayDefault = s.sendExDelayDef;
  options.SetLineDelayText(s.scriptDelayDef);
  options.SetEmptyLineDelayText(s.pauseNil);
  options.logColourErrors = settings.loggingErrors.clrinvalid;
  options.logFileOperations = settings.loggingErrors.fileOpError;
  options.logPluginLoading = settings.loggingErrors.pluginLoadError;
  // The mask drops bits other than these three flags.
  options.clientReadFailure =
      k.errorReadCP & (kClientReadStop | kClientReadPause | kClientReadInform);
  ApplyCustomClient(settings.customClient);
  options.logHotKeyErrors = settings.loggingErrors.setHKError;
  mouse.moveMouseBack = k.moveMouseBack;
  mouse.moveMouseBeforeClick = k.moveMouseBeforeClick;
  mouse.useKleft217 = k.useKleft217;
  mouse.SetPickUpDelayText(settings.autoMove.delay);
  mouse.SetAmountDelayText(settings.autoMove.delayAfterEnter);
}

// Updates settings in place and leaves members without a run option untouched, so pass the loaded
// settings rather than a fresh struct.
void CollectRunSettings(const RunnerOptions& options, const MouseOptions& mouse,
                        Settings& settings) {
  KestrixSettings& k = settings.kestrix;
  ScriptSettings& s = settings.script;
  k.stopUnknownCommand = options.stopOnUnknownCommand;
  k.showRemainingWait = options.showRemainingWait;
  // The old outputMessagesTo must still be there when this runs, because it decides which number
  // stands for "nowhere".
  k.outputMessagesTo = SettingFromOutput(options.output, k.outputMessagesTo);
  k.outputMessagesToLogAlso = options.toLog;
  k.showAllWindows = options.showAllWindows;
  k.wivVer = options.postMethod;
  settings.client.number = options.clientVersion;
  settings.screenSaver.jpgQuality = options.jpegQuality;
  s.showScriptProcessing = options.showScriptProcessing;
  s.showTimerVariable = options.showTimerVar;
  s.pauseSOnClientClose = options.pauseOnClientClose;
  s.mouseClickDelay = options.mouseClicksDelay;
  s.sendExDelayDef = options.sendExDelayDefault;
  s.scriptDelayDef = options.LineDelayText();
  s.pauseNil = options.EmptyLineDelayText();
  settings.loggingErrors.clrinvalid = options.logColourErrors;
  settings.loggingErrors.fileOpError = options.logFileOperations;
  settings.loggingErrors.pluginLoadError = options.logPluginLoading;
  k.errorReadCP = options.clientReadFailure;
  CollectCustomClient(settings.customClient);
  settings.loggingErrors.setHKError = options.logHotKeyErrors;
  k.moveMouseBack = mouse.moveMouseBack;
  k.moveMouseBeforeClick = mouse.moveMouseBeforeClick;
  k.useKleft217 = mouse.useKleft217;
  settings.autoMove.delay = mouse.PickUpDelayText();
  settings.autoMove.delayAfterEnter = mouse.AmountDelayText();
}

// Returns an empty string when no language tag results from the setting and the locale.
std::string LanguageCodeFromSettings(int language, std::string_view userLocale) {
  const std::optional<int> tag = LanguageTagAtStart(language, userLocale);
  return tag ? LanguageCodeForTag(*tag) : std::string();
}

// The names are tried in POSIX order of precedence. A variable that is set but empty counts as
// unset, so an empty LC_ALL still lets LANG decide.
std::string UserLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "";
}

}  // namespace kestrix

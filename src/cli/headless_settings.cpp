/*
 * Copies loaded settings into the runner and mouse options of a run, field by field, and picks the
 * interface language. The two language functions form a chain: main passes the locale name found
 * in the environment to the code lookup, and only when the command line named no language.
 */
#include "cli/headless_settings.h"

#include <cstdlib>

namespace kestrix {

void ApplySettingsToRun(const Settings& settings, RunnerOptions& options, MouseOptions& mouse) {
  const KestrixSettings& k = settings.kestrix;
  const ScriptSettings& s = settings.script;
  options.stopOnUnknownCommand = k.stopUnknownCommand;
  options.showRemainingWait = k.showRemainingWait;
  // Any value other than 1 or 2 selects Devnull; toLog is set independently of this choice.
  options.output = k.outputMessagesTo == 1   ? MessageOutput::Hint
                   : k.outputMessagesTo == 2 ? MessageOutput::MessageBox
                                             : MessageOutput::Devnull;
  options.toLog = k.outputMessagesToLogAlso;
  // Both are item indexes of short lists; a value no list has is left alone.
  if (k.wivVer >= 0 && k.wivVer <= 255) options.postMethod = k.wivVer;
  if (settings.client.number >= 0 && settings.client.number <= 255) {
    options.clientVersion = settings.client.number;
  }
  options.showScriptProcessing = s.showScriptProcessing;
  options.showTimerVar = s.showTimerVariable;
  options.pauseOnClientClose = s.pauseSOnClientClose;
  options.mouseClicksDelay = s.mouseClickDelay;
  options.sendExDelayDefault = s.sendExDelayDef;
  options.SetLineDelayText(s.scriptDelayDef);
  options.SetEmptyLineDelayText(s.pauseNil);
  options.logColourErrors = settings.loggingErrors.clrinvalid;
  mouse.moveMouseBack = k.moveMouseBack;
  mouse.moveMouseBeforeClick = k.moveMouseBeforeClick;
  mouse.useKleft217 = k.useKleft217;
  mouse.SetPickUpDelayText(settings.autoMove.delay);
  mouse.SetAmountDelayText(settings.autoMove.delayAfterEnter);
}

std::string LanguageCodeFromSettings(int language, std::string_view userLocale) {
  switch (language) {
    case 2:
      return "ru";
    case 4:
      return "en";
    case 8:
      return "pt";
    case 99:
      // An empty locale is allowed and gives "en"; "ru_RU.UTF-8" gives "ru".
      return userLocale.substr(0, 2) == "ru" ? "ru" : "en";
    default:
      return "";
  }
}

std::string UserLocaleName() {
  // This is the POSIX order of precedence, LC_ALL overriding the others; an empty variable counts
  // as unset, so the next one is tried.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "";
}

}  // namespace kestrix

/*
 * Holds the program's state and tells listeners about changes to it. A setter stores the new value
 * first and then calls Notify, so a listener that reads the model sees the new state; changes that
 * belong to no slot carry -1. Some setters stay silent when the value is the same, others announce
 * every call. ApplySettings brings loaded settings in through these setters, and CollectSettings
 * copies the values back for a save. There is no lock here.
 */
#include "app/app_model.h"

#include <algorithm>

#include "app/settings_apply.h"

namespace kestrix {

int AppModel::Subscribe(Listener listener) {
  // Tokens count up and are not reused, so an old token can't remove a later listener.
  const int token = nextToken_++;
  listeners_.emplace(token, std::move(listener));
  return token;
}

void AppModel::Unsubscribe(int token) {
  listeners_.erase(token);
}

// A listener may subscribe or unsubscribe others while it is told, so the tokens are
// taken first and each looked up again.
void AppModel::Notify(ModelChange change, int slot) {
  std::vector<int> tokens;
  for (const auto& [token, listener] : listeners_) tokens.push_back(token);
  for (int token : tokens) {
    // With listeners 0, 1 and 2, if 0 removes 2 then 2 is not called in this round; a listener
    // added meanwhile first hears of the next change.
    auto found = listeners_.find(token);
    if (found != listeners_.end()) found->second(change, slot);
  }
}

void AppModel::SetDefaultLineDelay(std::string delay) {
  // The early return also ends the cycle when a listener sets the same value again in answer to
  // the announcement.
  if (delay == run_.LineDelayText()) return;
  run_.SetLineDelayText(std::move(delay));
  Notify(ModelChange::DefaultLineDelay, -1);
}

// Announces even if the function changed nothing, so a listener that calls this on every Options
// change would recurse without end.
void AppModel::ChangeOptions(const std::function<void(MainOptions&)>& change) {
  change(options_);
  Notify(ModelChange::Options, -1);
}

void AppModel::SetClientPath(std::string path) {
  if (path == clientPath_) return;
  clientPath_ = std::move(path);
  Notify(ModelChange::ClientPath, -1);
}

void AppModel::SetScriptPriority(int position) {
  // Clamping comes before the comparison: 7 becomes 3, and if the position is 3 already, nothing
  // is announced.
  position = std::clamp(position, 0, 3);
  if (position == scriptPriority_) return;
  scriptPriority_ = position;
  Notify(ModelChange::ScriptPriority, -1);
}

void AppModel::SetRecentFiles(std::vector<std::string> files) {
  recentFiles_ = std::move(files);
  Notify(ModelChange::RecentFiles, -1);
}

void AppModel::SetLanguage(int number, std::string code) {
  languageNumber_ = number;
  languageCode_ = std::move(code);
  Notify(ModelChange::Language, -1);
}

void AppModel::ChangeSlot(int slot, const std::function<void(ScriptSlot&)>& change) {
  // A slot out of range throws std::out_of_range before the function runs; a negative one does
  // too, as the cast makes it huge.
  change(slots_.at(static_cast<size_t>(slot)));
  Notify(ModelChange::Slot, slot);
}

void AppModel::ResetSlot(int slot, std::string lineDelay) {
  // Everything but the delay returns to its default, including step mode, hot key mark, caret and
  // label.
  ScriptSlot fresh;
  fresh.lineDelay = std::move(lineDelay);
  slots_.at(static_cast<size_t>(slot)) = std::move(fresh);
  Notify(ModelChange::Slot, slot);
}

// The source slot returns to the struct's defaults, so its delay is "100", not the default line
// delay in the options. Both slots are final before the first announcement, so a listener told of
// one can read the other.
void AppModel::MoveSlot(int from, int to) {
  slots_.at(static_cast<size_t>(to)) = slots_.at(static_cast<size_t>(from));
  slots_.at(static_cast<size_t>(from)) = ScriptSlot{};
  Notify(ModelChange::Slot, from);
  Notify(ModelChange::Slot, to);
}

void AppModel::SetButtons(RunButtons buttons) {
  if (buttons == buttons_) return;
  buttons_ = buttons;
  Notify(ModelChange::RunButtons, -1);
}

namespace {

// CollectMainOptions is the mirror of this list. An option added to one must be added to the
// other, or it is lost on loading or saving. Some names differ between the sides:
// showScriptFileNames is showScriptNames in the settings.
void ApplyMainOptions(const Settings& s, MainOptions& o) {
  o.showRunningScripts = s.kestrix.showRuningScript;
  o.showTabButtons = s.script.knopusechki;
  o.showUnsavedScripts = s.kestrix.showUnsavedScripts;
  o.showScriptNamesOnTabs = s.kestrix.showScriptNamesOnTabs;
  o.showScriptFileNames = s.kestrix.showScriptNames;
  o.showRunningOnTaskbar = s.kestrix.showRuningScriptOnTaskbar;
  o.saveScriptsOnRun = s.script.saveScriptsOnRun;
  o.saveScriptsOnExit = s.script.saveScriptsOnExit;
  o.saveOnExit = s.kestrix.saveOnExit;
  o.startMinimized = s.kestrix.startMinimized;
}

void CollectMainOptions(const MainOptions& o, Settings& s) {
  s.kestrix.showRuningScript = o.showRunningScripts;
  s.script.knopusechki = o.showTabButtons;
  s.kestrix.showUnsavedScripts = o.showUnsavedScripts;
  s.kestrix.showScriptNamesOnTabs = o.showScriptNamesOnTabs;
  s.kestrix.showScriptNames = o.showScriptFileNames;
  s.kestrix.showRuningScriptOnTaskbar = o.showRunningOnTaskbar;
  s.script.saveScriptsOnRun = o.saveScriptsOnRun;
  s.script.saveScriptsOnExit = o.saveScriptsOnExit;
  s.kestrix.saveOnExit = o.saveOnExit;
  s.kestrix.startMinimized = o.startMinimized;
}

}  // namespace

void AppModel::ApplySettings(const Settings& settings, MouseOptions& mouse) {
  // ApplySettingsToRun writes the run options directly, past SetDefaultLineDelay, so the old delay
  // is kept here to tell whether a change must be announced.
  const std::string delayBefore = run_.LineDelayText();
  ApplySettingsToRun(settings, run_, mouse);
  if (run_.LineDelayText() != delayBefore) Notify(ModelChange::DefaultLineDelay, -1);
  ChangeOptions([&](MainOptions& o) { ApplyMainOptions(settings, o); });
  SetScriptPriority(settings.script.scriptPriority);
  SetRecentFiles(settings.recentFiles);
  const int language = settings.kestrix.language;
  // The number is stored as the settings give it, and the code is worked out from it and the
  // user's locale. CollectSettings writes back only the number, so the code is chosen anew at each
  // load.
  SetLanguage(language, LanguageCodeFromSettings(language, UserLocaleName()));
}

void AppModel::CollectSettings(const MouseOptions& mouse, Settings& settings) const {
  CollectRunSettings(run_, mouse, settings);
  CollectMainOptions(options_, settings);
  settings.script.scriptPriority = scriptPriority_;
  settings.recentFiles = recentFiles_;
  settings.kestrix.language = languageNumber_;
  settings.kestrix.language = languageNumber_;
}

// The lines come from the caller; the model adds only the slot's delay and step mode. Nothing in
// the model changes, so no listener is told.
RunRequest AppModel::StartRequest(int slot, std::vector<std::string> lines) const {
  const ScriptSlot& s = Slot(slot);
  return RunRequest{std::move(lines), s.lineDelay, s.stepMode};
}

}  // namespace kestrix

#pragma once
// The settings file's values that runners read, shared by the main window and kestrix-run:
// the runner options, the mouse options and the interface language. Both programs apply
// them the same way at start-up; the window also takes them back before it saves.
#include <string>
#include <string_view>

#include "app/settings.h"
#include "engine/mouse_commands.h"
#include "engine/options.h"

namespace kestrix {

void ApplySettingsToRun(const Settings& settings, RunnerOptions& options, MouseOptions& mouse);

// The reverse of ApplySettingsToRun: what the options hold now goes back into the
// settings, so that a save writes the values in use.
void CollectRunSettings(const RunnerOptions& options, const MouseOptions& mouse,
                        Settings& settings);

// The language code ("ru", "en", "pt") that the settings' "Language" chooses; "" leaves
// the built-in texts. 99 chooses Russian when the user's language (`userLocale`, as in
// LANG) is Russian, else English.
std::string LanguageCodeFromSettings(int language, std::string_view userLocale);

// The user's language as the environment gives it: LC_ALL, LC_MESSAGES, then LANG.
std::string UserLocaleName();

}  // namespace kestrix

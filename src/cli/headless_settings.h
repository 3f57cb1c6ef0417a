#pragma once
// What a settings file (--settings) changes in a run of kestrix-run: the options that
// runners read, the mouse options and the interface language. The command line's own
// options are applied afterwards and win.
#include <string>
#include <string_view>

#include "app/settings.h"
#include "engine/mouse_commands.h"
#include "engine/options.h"

namespace kestrix {

void ApplySettingsToRun(const Settings& settings, RunnerOptions& options, MouseOptions& mouse);

// The language code ("ru", "en", "pt") that the settings' "Language" chooses; "" leaves
// the built-in texts. 99 chooses Russian when the user's language (`userLocale`, as in
// LANG) is Russian, else English.
std::string LanguageCodeFromSettings(int language, std::string_view userLocale);

// The user's language as the environment gives it: LC_ALL, LC_MESSAGES, then LANG.
std::string UserLocaleName();

}  // namespace kestrix

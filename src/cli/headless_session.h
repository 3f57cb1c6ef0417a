#pragma once
// One run of kestrix-run: the scripts loaded into their slots, the main script started
// in slot 0 and watched until every started script has ended, every one still running
// is paused with nobody left to resume it, or the time-out strikes.
#include <iosfwd>

#include "cli/cli_options.h"
#include "app/runner_services.h"
#include "app/settings.h"
#include "platform/desktop.h"

namespace kestrix {

// Returns the exit code; messages go to `out`, log lines and errors to `err`. The options
// of `settings`, when given, apply first; the command line's options win over them.
int RunHeadless(const CliOptions& options, platform::Desktop& desktop,
                RunnerServices& services, std::ostream& out, std::ostream& err,
                const Settings* settings = nullptr);

}  // namespace kestrix

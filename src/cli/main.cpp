// kestrix-run: runs a script file to its end without a window.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "base/cp1251.h"
#include "base/file_replace.h"
#include "base/message_catalog.h"
#include "cli/cli_options.h"
#include "cli/headless_session.h"
#include "cli/headless_settings.h"
#include "cli/program_arguments.h"
#include "client/game_client.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/trace_writer.h"
#ifdef KESTRIX_HAVE_X11
#include "platform/host/posix/linux_processes.h"
#include "platform/x11/x11_backend.h"
#endif
#ifdef KESTRIX_HAVE_WIN32
#include "platform/win32/win32_desktop.h"
#endif

namespace {

using kestrix::CliOptions;

int UsageError(const std::string& message) {
  std::cerr << "kestrix-run: " << message << "\n" << kestrix::kUsageText;
  return kestrix::kExitUsage;
}

std::unique_ptr<kestrix::platform::Desktop> MakeSimDesktop(const CliOptions& options,
                                                           std::string& error) {
  kestrix::sim::Scenario scenario;
  if (!options.scenario.empty()) {
    kestrix::sim::ScenarioResult loaded = kestrix::sim::LoadScenarioFile(options.scenario);
    if (!loaded.ok) {
      error = loaded.error;
      return nullptr;
    }
    scenario = std::move(loaded.scenario);
  }
  std::unique_ptr<kestrix::sim::TraceWriter> trace;
  if (!options.tracePath.empty()) {
    trace = kestrix::sim::TraceWriter::OpenFile(options.tracePath, error);
    if (!trace) return nullptr;
  }
  auto desktop = std::make_unique<kestrix::sim::SimDesktop>(
      std::move(scenario), kestrix::SystemClock(), std::move(trace));
  // The script's array files are real files that other runs may use at the same time.
  desktop->UseSystemLocks(true);
  return desktop;
}

#ifdef KESTRIX_HAVE_X11
// The real desktop's processes: memory from /proc, programs started without a shell.
kestrix::posix::LinuxProcessServices linuxProcesses;

std::unique_ptr<kestrix::platform::Desktop> MakeX11Desktop(const CliOptions& options,
                                                           std::string& error) {
  kestrix::x11::X11Options x11;
  x11.clientXClass = options.clientXClass;
  x11.clientClass = std::string(kestrix::client::kWindowClass);
  return kestrix::x11::OpenX11Desktop(x11, linuxProcesses, kestrix::SystemClock(), error);
}
#endif

// Without --desktop the run gets the real desktop when there is one (on Windows always;
// elsewhere an X display that opens), else an empty simulated one.
std::unique_ptr<kestrix::platform::Desktop> MakeDesktop(const CliOptions& options,
                                                        std::string& error) {
#ifdef KESTRIX_HAVE_X11
  if (options.desktop == "x11") return MakeX11Desktop(options, error);
  if (options.desktop.empty() && options.tracePath.empty() && getenv("DISPLAY") &&
      *getenv("DISPLAY")) {
    std::string ignored;
    if (auto desktop = MakeX11Desktop(options, ignored)) return desktop;
  }
#endif
#ifdef KESTRIX_HAVE_WIN32
  // On Windows the real desktop is always there: it is the default, as sim is elsewhere.
  if (options.desktop == "win32" || (options.desktop.empty() && options.tracePath.empty())) {
    return std::make_unique<kestrix::win32::Win32Desktop>();
  }
#endif
  if (options.desktop == "x11" || options.desktop == "win32") {
    error = "the " + options.desktop + " desktop is not part of this build; use --desktop sim";
    return nullptr;
  }
  return MakeSimDesktop(options, error);
}

// A settings file named on the command line must be there; a malformed value in it is
// reported and keeps its default, as the program does.
std::optional<kestrix::Settings> ReadSettings(const std::string& path, std::string& error) {
  kestrix::SettingsFile file = kestrix::LoadSettingsFile(kestrix::PathFromUtf8(path));
  if (file.state != kestrix::IniFileState::Read) {
    error = "cannot read settings file " + path;
    return std::nullopt;
  }
  for (const kestrix::SettingsProblem& problem : file.problems) {
    std::cerr << "kestrix-run: " << path << ": " << kestrix::Cp1251ToUtf8(problem.Describe())
              << '\n';
  }
  return std::move(file.settings);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = kestrix::ProgramArguments(argc, argv);
  std::string error;
  std::optional<CliOptions> options = kestrix::ParseCliOptions(args, error);
  if (!options) return UsageError(error);
  if (options->help) {
    std::cout << kestrix::kUsageText;
    return kestrix::kExitDone;
  }
  std::optional<kestrix::Settings> settings;
  if (!options->settingsPath.empty()) {
    settings = ReadSettings(options->settingsPath, error);
    if (!settings) {
      std::cerr << "kestrix-run: " << error << '\n';
      return kestrix::kExitUsage;
    }
    if (options->language.empty()) {
      options->language =
          kestrix::LanguageCodeFromSettings(settings->kestrix.language, kestrix::UserLocaleName());
    }
  }
  if (!options->tracePath.empty() && options->desktop != "sim" && !options->desktop.empty()) {
    return UsageError("--trace works only with the simulated desktop");
  }
  int base = kestrix::MessageCatalog::BaseForCode(options->language);
  if (base < 0) return UsageError("unknown language " + options->language);
  kestrix::MessageCatalog::SetLanguageBase(static_cast<uint16_t>(base));
  auto desktop = MakeDesktop(*options, error);
  if (!desktop) {
    std::cerr << "kestrix-run: " << error << '\n';
    return kestrix::kExitUsage;
  }
  kestrix::RunnerServices services;
  return kestrix::RunHeadless(*options, *desktop, services, std::cout, std::cerr,
                              settings ? &*settings : nullptr);
}

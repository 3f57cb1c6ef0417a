#include "cli/headless_session.h"

#ifdef _WIN32
#include "base/windows_header.h"
#else
#include <langinfo.h>
#include <locale.h>
#endif

#include <chrono>
#include <iostream>
#include <ostream>
#include <thread>

#include "app/app_model.h"
#include "base/cp1251.h"
#include "base/executable_path.h"
#include "base/file_replace.h"
#include "base/message_catalog.h"
#include "cli/console_host.h"
#include "cli/headless_hot_keys.h"
#include "cli/headless_settings.h"
#include "cli/script_source.h"
#include "engine/options.h"
#include "engine/runner_table.h"
#include "plugins/plugin_commands.h"
#include "values/eval_word.h"

namespace kestrix {

namespace {

#ifdef _WIN32
// The decimal separator of the user's regional settings.
char UserDecimalSeparator() {
  char point[4] = {};
  int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, point, sizeof point);
  return length == 2 ? point[0] : '.';
}
#else
// The decimal separator of the user's numeric locale (LC_ALL, LC_NUMERIC, LANG), found
// without changing the locale of the process, so that other conversions stay "C".
char UserDecimalSeparator() {
  locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (!user) return '.';
  const char* point = nl_langinfo_l(RADIXCHAR, user);
  char separator = point && point[0] != 0 && point[1] == 0 ? point[0] : '.';
  freelocale(user);
  return separator;
}
#endif

void ApplyOutput(const std::string& output, RunnerOptions& options) {
  options.output = output == "box"    ? MessageOutput::MessageBox
                   : output == "hint" ? MessageOutput::Hint
                                      : MessageOutput::Devnull;
  options.toLog = output != "none";
}

enum class RunState { Going, Done, AllPaused };

// A started script has ended once its runner sits idle with Running clear; the run is
// stuck once every script still running sits in its pause.
RunState Observe(const RunnerTable& table) {
  bool anyRunning = false, allPaused = true;
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    TScanThread* runner = table.At(slot);
    if (!runner || !runner->EverStarted()) continue;
    SuspendPoint where = runner->suspension().Where();
    if (!runner->Running()) {
      if (where != SuspendPoint::Idle) return RunState::Going;
      continue;
    }
    anyRunning = true;
    if (!runner->Paused() || where != SuspendPoint::Paused) allPaused = false;
  }
  if (!anyRunning) return RunState::Done;
  return allPaused ? RunState::AllPaused : RunState::Going;
}

bool AnyErrorStop(const RunnerTable& table) {
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    if (TScanThread* runner = table.At(slot); runner && runner->EndedWithError()) return true;
  }
  return false;
}

bool LoadExtraScripts(const CliOptions& options, RunnerTable& table, HeadlessHotKeys& hotKeys,
                      std::ostream& err) {
  for (const auto& [slot, path] : options.scripts) {
    std::string error;
    auto lines = ReadScriptFile(path, error);
    if (!lines) {
      err << "kestrix-run: cannot read script file " << path << ": " << error << '\n';
      return false;
    }
    TScanThread& runner = table.Create(slot);
    runner.SetLines(std::move(*lines));
    runner.SetFileName(Utf8ToCp1251(path));
    hotKeys.AddScript(slot, Utf8ToCp1251(path));
  }
  return true;
}

int Watch(const CliOptions& options, RunnerTable& table, Clock& clock, const ConsoleHost& host,
          HeadlessHotKeys& hotKeys) {
  const uint64_t start = clock.NowMs();
  const auto limit =
      options.timeoutSeconds ? static_cast<uint64_t>(*options.timeoutSeconds * 1000.0) : UINT64_MAX;
  for (;;) {
    hotKeys.Deliver();
    RunState state = Observe(table);
    if (state == RunState::Done) return AnyErrorStop(table) ? kExitErrorStop : kExitDone;
    if (host.CloseRequested()) return kExitDone;
    // A registered script hot key can still resume a paused script.
    if (state == RunState::AllPaused && !hotKeys.AnyRegistered()) return kExitAllPaused;
    if (clock.NowMs() - start >= limit) return kExitTimeout;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

int RunHeadless(const CliOptions& options, platform::Desktop& desktop, RunnerServices& services,
                std::ostream& out, std::ostream& err, const Settings* settings) {
  std::string error;
  auto lines = ReadScriptFile(options.scriptPath, error);
  if (!lines) {
    err << "kestrix-run: cannot read script file " << options.scriptPath << ": " << error << '\n';
    return kExitUsage;
  }
  // The same model as the window's: the settings first, the command line's options over them.
  AppModel model;
  RunnerOptions& runnerOptions = model.runOptions();
  if (settings) model.ApplySettings(*settings, services.mouse);
  if (!settings || options.outputGiven) ApplyOutput(options.output, runnerOptions);
  runnerOptions.decimalSeparator = UserDecimalSeparator();
  if (options.emptyLineDelay) runnerOptions.SetEmptyLineDelayText(*options.emptyLineDelay);
  if (options.lineDelay) model.SetDefaultLineDelay(*options.lineDelay);
  runnerOptions.SetExecutablePath(ProgramExecutablePath());

  // Prompts are answered from standard input, read only once a prompt asks.
  PromptInput answers;
  answers.ReadFrom(std::cin);
  ConsoleHost host(out, err, &answers);
  if (options.logPath) {
    host.SetLogFile(PathFromUtf8(*options.logPath),
                    settings ? settings->kestrix.logLimitMb : KestrixSettings().logLimitMb);
  }
  RunnerEnvironment environment = services.MakeEnvironment(desktop, host, runnerOptions);
  RunnerTable table(environment);
  HeadlessHotKeys hotKeys(desktop, table, host);
  services.setTargets.SetHotKeys(&hotKeys);
  struct Unset {
    SetTargets& targets;
    ~Unset() { targets.SetHotKeys(nullptr); }
  } unset{services.setTargets};
  if (!LoadExtraScripts(options, table, hotKeys, err)) return kExitUsage;

  table.Create(0).SetFileName(Utf8ToCp1251(options.scriptPath));
  hotKeys.AddScript(0, Utf8ToCp1251(options.scriptPath));
  model.ResetSlot(0, model.DefaultLineDelay());
  // The plug-ins of the folder --plugins names (none without it), loaded before the first
  // line runs and released once every runner has ended. There is no window to hand them.
  plugins::LoadSetup pluginSetup = plugins::ProgramLoadSetup(table, runnerOptions, 0);
  pluginSetup.folder =
      options.pluginFolder ? PathFromUtf8(*options.pluginFolder) : std::filesystem::path();
  host.SetPluginCommands(
      [&](PluginCommand command) { services.plugins.Run(command, pluginSetup); });
  services.plugins.LoadPlugins(pluginSetup);
  int code = kExitDone;
  // An empty script runs nothing.
  NoRunView view;
  if (StartRunner(table, 0, model.StartRequest(0, std::move(*lines)), view)) {
    code = Watch(options, table, SystemClock(), host, hotKeys);
    if (code == kExitTimeout) err << "kestrix-run: timed out, scripts stopped\n";
  }
  table.ShutdownAll();
  services.plugins.UnloadPlugins();
  return code;
}

}  // namespace kestrix

#pragma once
// Runners on the simulated desktop with the plug-in commands and the plug-in words of a
// manager, and a program folder of their own whose "Plugins" holds copies of the test
// plug-ins built beside the tests.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "base/windows_header.h"
#endif

#include "base/file_paths.h"
#include "engine/set_command.h"
#include "engine_harness.h"
#include "plugins/plugin_commands.h"
#include "plugins/plugin_manager.h"

namespace kestrix::testing {

namespace fs = std::filesystem;

// The file name a plug-in gets on this system: name + ".so" or ".dll".
inline std::string PluginFile(const std::string& name) {
  return name + std::string(host::DynamicLibrary::FileExtension());
}

inline void SetTestPluginLog(const std::string& path) {
#ifdef _WIN32
  SetEnvironmentVariableA("KESTRIX_TEST_PLUGIN_LOG", path.c_str());
#else
  setenv("KESTRIX_TEST_PLUGIN_LOG", path.c_str(), 1);
#endif
}

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    folder_ = fs::temp_directory_path() /
              ("kestrix-plugins-" + std::to_string(stamp) + "-" + std::to_string(++counter));
    fs::create_directories(folder_ / "Plugins");
    logFile_ = folder_ / "calls.log";
    SetTestPluginLog(logFile_.string());
    targets.SetReservedWordIndex(
        [this](std::string_view name) { return harness.evaluator.words().WordIndex(name); });
    harness.environment.setTargets = &targets;
    plugins::RegisterPluginCommands(harness.commands);
    harness.options.SetProgramFolder(ScriptPathText(folder_));
    harness.host.pluginCommands = [this](PluginCommand command) {
      manager.Run(command, ProgramSetup());
    };
  }

  void TearDown() override {
    manager.UnloadPlugins();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Copies a built plug-in into the plug-in folder under another file name.
  void Install(const char* built, const std::string& fileName) {
    fs::copy_file(built, folder_ / "Plugins" / fileName, fs::copy_options::overwrite_existing);
  }
  void InstallText(const std::string& fileName, const std::string& text) {
    std::ofstream(folder_ / "Plugins" / fileName, std::ios::binary) << text;
  }

  // What the program hands the manager: its folder's "Plugins", a window, the report.
  plugins::LoadSetup ProgramSetup() {
    plugins::LoadSetup setup =
        plugins::ProgramLoadSetup(harness.table, harness.options, kAppWindow);
    return setup;
  }
  void Load() {
    plugins::LoadSetup setup = ProgramSetup();
    setup.log = [this](const std::string& line) { report.push_back(line); };
    manager.LoadPlugins(setup);
  }

  // The lines the test plug-ins wrote at InitPlugin and DonePlugin.
  std::vector<std::string> PluginLog() const {
    std::ifstream in(logFile_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Runs the lines in script 0 to their end; the texts of its message boxes.
  std::vector<std::string> Run(std::vector<std::string> lines) {
    lines.push_back("end_script");
    EXPECT_TRUE(harness.Start(std::move(lines)));
    EXPECT_TRUE(harness.WaitIdle());
    return harness.host.Texts("message_box");
  }

  static constexpr uint32_t kAppWindow = 4242;
  fs::path folder_;
  fs::path logFile_;
  EngineHarness harness;
  SetTargets targets;
  plugins::PluginManager manager{harness.evaluator.words()};
  std::vector<std::string> report;
};

}  // namespace kestrix::testing

#pragma once
// The program's plug-ins: the libraries of the plug-in folder, loaded in the order the
// folder lists them, and their functions as reserved words after the fixed table
// ("plugin.function", lower-case). Loading and unloading run on the interface thread;
// the functions run on the calling runners' threads. One lock keeps the calls apart
// (they share one parameter block and one result buffer) and keeps a library loaded
// while a call into it runs.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/host.h"
#include "platform/host/dynamic_library.h"
#include "values/reserved_words.h"

namespace kestrix::plugins {

// A function of a plug-in as the system's loader finds it.
using ExportedProc = host::DynamicLibrary::Proc;

struct CallBlock;

// A library in the plug-in list. `library` is null once it has been released; both are
// guarded by the manager's lock.
struct LoadedPlugin {
  std::string fileName;  // code page 1251
  std::string name;
  std::vector<std::string> functions;
  std::unique_ptr<host::DynamicLibrary> library;
};

// What loading needs from the program.
struct LoadSetup {
  std::filesystem::path folder;  // the folder the plug-in files are in
  uint32_t appWindow = 0;        // the program's window, handed to InitPlugin
  // One line per file tried ("Plugin loaded: ..." or "Error loading plugin: ..."),
  // written after loading; null: nothing is reported.
  std::function<void(const std::string& line)> log;
};

// A loaded plug-in as the menus list it.
struct PluginInfo {
  std::string fileName;                // code page 1251
  std::string name;                    // the file name up to its first "."
  std::vector<std::string> functions;  // as declared, in the order they were registered
};

class PluginManager {
 public:
  explicit PluginManager(ReservedWordTable& words);
  // Unloads what is loaded; no runner may run any more.
  ~PluginManager();
  PluginManager(const PluginManager&) = delete;
  PluginManager& operator=(const PluginManager&) = delete;

  // Unloads the plug-ins, then loads every plug-in file of the folder.
  void LoadPlugins(const LoadSetup& setup);
  // Calls DonePlugin of every plug-in and releases it; waits for calls under way.
  void UnloadPlugins();
  // The script commands pluginload, pluginreload and pluginunload.
  void Run(PluginCommand command, const LoadSetup& setup);

  std::vector<PluginInfo> Loaded() const;

  // A call of a function (the call's steps after its arguments are evaluated): nothing
  // when its plug-in has been unloaded meanwhile. An exception that leaves the function
  // fails the script line.
  struct Call {
    uint32_t windowHandle = 0;
    uint32_t windowPid = 0;
    std::string parameters;  // evaluated
    std::string original;    // as written
  };
  std::optional<std::string> CallFunction(const std::shared_ptr<LoadedPlugin>& plugin,
                                          ExportedProc entry, const std::string& name,
                                          const Call& call);

 private:
  // Both with the lock held.
  void UnloadLocked();
  std::string LoadFile(const std::filesystem::path& file, const LoadSetup& setup,
                       AddedWords& words);

  ReservedWordTable& words_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<LoadedPlugin>> plugins_;
  std::unique_ptr<CallBlock> block_;  // the parameter block, made at the first call
};

}  // namespace kestrix::plugins

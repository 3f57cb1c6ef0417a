#include "plugins/plugin_manager.h"

#include <cstring>

#include "base/cp1251.h"
#include "base/file_paths.h"
#include "base/script_error.h"
#include "plugins/plugin_abi.h"
#include "plugins/plugin_call.h"

namespace kestrix::plugins {

namespace {

const double kVersion = kInterfaceVersion;
// Text points here before every call.
const char kEmptyText[] = "";

// Changes only a to z and leaves other bytes alone, which is enough to match ".so" or ".Dll" with
// the upper-case kPluginExtension.
std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

template <typename Fn>
Fn FindEither(const host::DynamicLibrary& library, const char* name) {
  ExportedProc proc = library.Find(name);
  if (!proc) proc = library.Find(std::string("_") + name);
  return reinterpret_cast<Fn>(proc);
}

// InitPlugin's answer; nothing when it failed (an exception, or no structure at all).
std::optional<tInitStruct*> CallInit(InitPluginFn init, uint32_t appWindow) {
  try {
    tInitStruct* answer = init(appWindow, 0, &kVersion);
    if (!answer) return std::nullopt;
    // LoadFile indexes FunctionNames for every counted function, so a count without the array is a
    // failure.
    if (answer->FunctionCount > 0 && !answer->FunctionNames) return std::nullopt;
    return answer;
  } catch (...) {
    return std::nullopt;
  }
}

// The text the function left: Text (at most Length characters) when UseText is set,
// else Result up to its first zero.
std::string ResultText(const tParamStruct& param, const tResultText& descriptor) {
  // Length is an upper limit: "abc" with Length 2 gives "ab", with Length 10 it gives "abc".
  if (descriptor.UseText != 0) {
    const char* text = descriptor.Text;
    if (!text) return "";
    return std::string(text, strnlen(text, descriptor.Length));
  }
  return std::string(param.Result, strnlen(param.Result, kResultSize));
}

}  // namespace

// The one parameter block and result descriptor of all calls.
struct CallBlock {
  tParamStruct param;
  tResultText descriptor;
};

PluginManager::PluginManager(ReservedWordTable& words) : words_(words) {}

// Unloading also clears the added words, so the word table must still exist here.
PluginManager::~PluginManager() {
  UnloadPlugins();
}

void PluginManager::LoadPlugins(const LoadSetup& setup) {
  std::vector<std::string> report;
  {
    std::lock_guard lock(mutex_);
    UnloadLocked();
    AddedWords words;
    const std::string pluginExtension =
        UpperAscii(std::string(host::DynamicLibrary::FileExtension()));
    std::error_code error;
    for (std::filesystem::directory_iterator it(setup.folder, error), end; !error && it != end;
         it.increment(error)) {
      const std::filesystem::path& file = it->path();
      // A name such as x.so.bak or x.dll.bak that a wildcard may return is no plug-in.
      if (UpperAscii(file.extension().string()) != pluginExtension) continue;
      report.push_back(LoadFile(file, setup, words));
    }
    words_.SetAddedWords(std::move(words));
  }
  if (setup.log) {
    for (const std::string& line : report) setup.log(line);
  }
}

std::string PluginManager::LoadFile(const std::filesystem::path& file, const LoadSetup& setup,
                                    AddedWords& words) {
  const std::string fileName = ScriptPathText(file.filename());
  const std::string failed = "Error loading plugin: " + fileName + ". ";
  std::unique_ptr<host::DynamicLibrary> library = host::DynamicLibrary::Open(file);
  if (!library) return failed + "Load failed.";
  auto init = FindEither<InitPluginFn>(*library, "InitPlugin");
  if (!init) return failed + "'InitPlugin' not found.";
  std::optional<tInitStruct*> answer = CallInit(init, setup.appWindow);
  if (!answer) return failed + "Call 'InitPlugin' failed.";
  tInitStruct& declared = **answer;
  const uint32_t count = declared.FunctionCount;
  // A plug-in without functions is released again.
  if (count == 0) return failed;

  auto plugin = std::make_shared<LoadedPlugin>();
  plugin->fileName = fileName;
  plugin->name = fileName.substr(0, fileName.find('.'));
  const std::string prefix = Lower1251(plugin->name) + ".";
  // The names are registered from the last to the first, counting the plug-in's own
  // count down as they go.
  for (uint32_t i = count; i-- > 0;) {
    declared.FunctionCount = i;
    const char* declaredName = declared.FunctionNames[i];
    if (!declaredName) continue;
    std::string function = declaredName;
    ExportedProc entry = library->Find(function);
    plugin->functions.push_back(function);
    words.push_back(PluginWord(*this, plugin, prefix + Lower1251(function), function, entry));
  }
  plugin->library = std::move(library);
  plugins_.push_back(std::move(plugin));
  return "Plugin loaded: " + fileName + ". " + std::to_string(count) + " functions found";
}

void PluginManager::UnloadPlugins() {
  std::lock_guard lock(mutex_);
  UnloadLocked();
}

// DonePlugin is optional and must run while its library is still loaded, so it comes before the
// reset.
void PluginManager::UnloadLocked() {
  for (const std::shared_ptr<LoadedPlugin>& plugin : plugins_) {
    if (auto done = FindEither<DonePluginFn>(*plugin->library, "DonePlugin")) {
      try {
        done();
      } catch (...) {
        // The library is released all the same.
      }
    }
    // Released explicitly, because word handlers may still share this LoadedPlugin; the null
    // pointer is what CallFunction tests.
    plugin->library.reset();
  }
  bool hadPlugins = !plugins_.empty();
  plugins_.clear();
  if (hadPlugins) words_.SetAddedWords({});
}

void PluginManager::Run(PluginCommand command, const LoadSetup& setup) {
  if (command == PluginCommand::Unload) {
    UnloadPlugins();
  } else {
    // A reload unloads first, as every load does.
    LoadPlugins(setup);
  }
}

// Returns copies, so the caller can use the list after the lock is released.
std::vector<PluginInfo> PluginManager::Loaded() const {
  std::lock_guard lock(mutex_);
  std::vector<PluginInfo> loaded;
  for (const std::shared_ptr<LoadedPlugin>& plugin : plugins_) {
    loaded.push_back({plugin->fileName, plugin->name, plugin->functions});
  }
  return loaded;
}

// The entry must not be null; CallPluginWord checks that beforehand. The lock is held until the
// result has been copied, as the next call overwrites the same block.
std::optional<std::string> PluginManager::CallFunction(const std::shared_ptr<LoadedPlugin>& plugin,
                                                       ExportedProc entry, const std::string& name,
                                                       const Call& call) {
  std::lock_guard lock(mutex_);
  if (!plugin->library) return std::nullopt;
  if (!block_) block_ = std::make_unique<CallBlock>();
  tResultText& descriptor = block_->descriptor;
  // With UseText back at 0, a function that ignores the descriptor is read through Result.
  descriptor = tResultText{0, 0, kEmptyText};
  tParamStruct& param = block_->param;
  param.WindowHandle = call.windowHandle;
  param.WindowPID = call.windowPid;
  param.Reserved = &descriptor;
  // Both pointers borrow the strings of the request and are good only while this call runs.
  param.ParamString = call.parameters.c_str();
  param.ParamStringOrig = call.original.c_str();
  // Removes the previous call's text, so a function that writes nothing returns an empty text.
  std::memset(param.Result, 0, sizeof param.Result);
  try {
    reinterpret_cast<PluginFunctionFn>(entry)(&param);
  } catch (...) {
    throw ScriptError("EExternalException", "in plug-in function " + name);
  }
  return ResultText(param, descriptor);
}

}  // namespace kestrix::plugins

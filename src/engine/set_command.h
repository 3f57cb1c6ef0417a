#pragma once
// The set command: assignment to number, string and array variables, and the settings
// a script changes through reserved words. The targets that belong to later subsystems
// (the game client's memory, hot keys, plug-in functions) are registered in SetTargets,
// which the program hands to the runners through RunnerEnvironment::setTargets; a
// target nobody registered is reported as a name set cannot define.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/runner.h"

namespace kestrix {

void RegisterSetCommand(CommandHandlers& commands);

// What a registered target's handler is given.
struct SetTargetCall {
  TScanThread& runner;       // the runner executing the set line
  TScanThread& owner;        // the runner the target names: the own one, or script N's (word.N)
  std::string_view name;     // the reserved word, lower-cased, without its script reference
  const std::string& value;  // the computed value (the evaluated text for uncomputed ones)
};
using SetTargetHandler = std::function<void(const SetTargetCall& call)>;

// A script's start or pause hot key as set hotkeystart and set hotkeypause give it.
struct ScriptHotKey {
  bool pause = false;  // the pause column, else the start column
  std::string key;     // the key's name, upper-cased
  uint8_t flags = 0;   // 1 Shift, 2 Alt, 4 Ctrl
};

// The script hot-key list of the main window.
class ScriptHotKeys {
 public:
  virtual ~ScriptHotKeys() = default;
  // Whether the upper-cased name is one of the key names that keys are sent by.
  virtual bool IsKeyName(const std::string& name) = 0;
  // Enters and enables the key in the runner's row (interface thread): 0 done, 1 the key
  // is assigned and enabled elsewhere, 2 its registration failed.
  virtual int Assign(TScanThread& runner, const ScriptHotKey& key) = 0;
  // The option that has failed assignments logged.
  virtual bool LogFailures() = 0;
};

class SetTargets {
 public:
  // A reserved word set cannot handle itself. Its value is computed as an integer
  // expression unless `computed` is false; the targets set handles itself come first.
  void Register(std::string lowerName, SetTargetHandler handler, bool computed = true);
  struct Entry {
    SetTargetHandler handler;
    bool computed = true;
  };
  const Entry* Find(std::string_view lowerName) const;

  // The position of a lower-case name among the reserved words and plug-in functions
  // (plug-ins from 240 on), -1 for no such name. Without it only the names set itself
  // knows and the registered ones count as reserved words.
  void SetReservedWordIndex(std::function<int(std::string_view lowerName)> index) {
    reservedWordIndex_ = std::move(index);
  }
  int ReservedWordIndex(std::string_view lowerName) const;

  void SetHotKeys(ScriptHotKeys* hotKeys) { hotKeys_ = hotKeys; }
  ScriptHotKeys* HotKeys() const { return hotKeys_; }

 private:
  std::map<std::string, Entry, std::less<>> entries_;
  std::function<int(std::string_view)> reservedWordIndex_;
  ScriptHotKeys* hotKeys_ = nullptr;
};

// Reserved words from this position on are plug-in functions.
inline constexpr int kFirstPluginFunction = 240;

}  // namespace kestrix

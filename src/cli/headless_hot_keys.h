#pragma once
// The script hot keys of kestrix-run: set hotkeystart and set hotkeypause register their
// combination through the desktop, and a press starts or stops, pauses or resumes the
// script in the background. The presses are run by the thread that watches the run.
#include <functional>
#include <mutex>
#include <vector>

#include "app/hotkeys/hot_key_controller.h"
#include "engine/host.h"
#include "engine/runner_table.h"
#include "engine/set_command.h"

namespace kestrix {

class HeadlessHotKeys : public ScriptHotKeys {
 public:
  HeadlessHotKeys(platform::Desktop& desktop, RunnerTable& table, RunnerHost& host);
  ~HeadlessHotKeys() override;
  HeadlessHotKeys(const HeadlessHotKeys&) = delete;
  HeadlessHotKeys& operator=(const HeadlessHotKeys&) = delete;

  // A row of the script list for a loaded script.
  void AddScript(int slot, const std::string& fileName);
  // Runs the presses that arrived since the last call.
  void Deliver();
  // Some script hot key is registered: a paused script may yet be resumed by the user.
  bool AnyRegistered();

  bool IsKeyName(const std::string& name) override;
  int Assign(TScanThread& runner, const ScriptHotKey& key) override;
  bool LogFailures() override;

 private:
  void Start(int slot);
  void Pause(int slot);

  RunnerTable& table_;
  RunnerHost& host_;
  std::mutex queueMutex_;
  std::vector<std::function<void()>> presses_;
  // The controller is used by runner threads (set) and the watching thread (presses).
  std::recursive_mutex mutex_;
  hotkeys::HotKeyController controller_;
};

}  // namespace kestrix

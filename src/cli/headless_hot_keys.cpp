#include "cli/headless_hot_keys.h"

#include "app/hotkeys/hot_key_table.h"
#include "engine/options.h"
#include "input/key_names.h"

namespace kestrix {

HeadlessHotKeys::HeadlessHotKeys(platform::Desktop& desktop, RunnerTable& table, RunnerHost& host)
    : table_(table), host_(host), controller_(desktop, [this](std::function<void()> press) {
        std::lock_guard lock(queueMutex_);
        presses_.push_back(std::move(press));
      }) {
  controller_.SetScriptActions([this](int slot) { Start(slot); },
                               [this](int slot) { Pause(slot); });
  controller_.SetListeners({{}, [this](const std::string& line) {
                              if (TScanThread* first = table_.At(0))
                                host_.WriteLogLine(*first, "", line);
                            }});
}

HeadlessHotKeys::~HeadlessHotKeys() {
  controller_.SetListeners({});
}

void HeadlessHotKeys::AddScript(int slot, const std::string& fileName) {
  std::lock_guard lock(mutex_);
  controller_.AddScript(slot);
  controller_.SetScriptFile(slot, fileName);
}

void HeadlessHotKeys::Deliver() {
  std::vector<std::function<void()>> presses;
  {
    std::lock_guard lock(queueMutex_);
    presses.swap(presses_);
  }
  std::lock_guard lock(mutex_);
  for (auto& press : presses) press();
}

bool HeadlessHotKeys::AnyRegistered() {
  std::lock_guard lock(mutex_);
  for (int record = hotkeys::kBuiltInCount; record < hotkeys::kRecordCount; ++record) {
    if (controller_.Active(record)) return true;
  }
  return false;
}

bool HeadlessHotKeys::IsKeyName(const std::string& name) {
  return FindKeyName(name).has_value();
}

int HeadlessHotKeys::Assign(TScanThread& runner, const ScriptHotKey& key) {
  const int slot = table_.SlotOf(runner);
  std::lock_guard lock(mutex_);
  return controller_.AssignScriptKey(slot, key.pause, key.flags, key.key);
}

bool HeadlessHotKeys::LogFailures() {
  return table_.env().options.logHotKeyErrors;
}

// Start or stop, as the window does for a script that is not shown.
void HeadlessHotKeys::Start(int slot) {
  TScanThread* runner = table_.At(slot);
  if (!runner) return;
  if (runner->Running() && !runner->Paused()) {
    runner->Control.StopRunning();
    return;
  }
  runner->Control.CancelStop();
  if (runner->Control.ReleasePause()) {
    runner->Resume();
    return;
  }
  if (runner->WorkWindow == 0) BindToGameClient(*runner);
  runner->ClearEndedWithError();
  runner->Control.Start();
  runner->Resume();
}

void HeadlessHotKeys::Pause(int slot) {
  TScanThread* runner = table_.At(slot);
  if (!runner || !runner->Running()) return;
  if (runner->Control.ReleasePause()) {
    runner->Resume();
  } else {
    runner->Control.Pause();
  }
}

}  // namespace kestrix

#include "app/hotkeys/macro_hot_keys.h"

#include <chrono>

#include "base/script_error.h"

namespace kestrix::hotkeys {

namespace {

constexpr auto kPollEvery = std::chrono::milliseconds(20);

}  // namespace

MacroHotKeys::MacroHotKeys(platform::Desktop& desktop, TRecorder& recorder,
                           std::function<void(const std::string&)> report)
    : desktop_(desktop), recorder_(recorder), report_(std::move(report)) {}

MacroHotKeys::~MacroHotKeys() {
  recorder_.Stop();
  if (poller_.joinable()) poller_.join();
  if (player_.joinable()) player_.join();
}

void MacroHotKeys::JoinFinished() {
  if (poller_.joinable() && recorder_.State() != RecorderState::Recording) poller_.join();
  if (player_.joinable() && !playing_) player_.join();
}

void MacroHotKeys::Record() {
  JoinFinished();
  try {
    recorder_.Record(desktop_, false);
  } catch (const ScriptError& error) {
    if (report_) report_(error.what());
    return;
  }
  if (poller_.joinable()) return;
  // The hook's events are taken in while the recording lasts; a Ctrl+Break among them
  // ends it.
  poller_ = std::thread([this] {
    while (recorder_.State() == RecorderState::Recording) {
      recorder_.Poll();
      std::this_thread::sleep_for(kPollEvery);
    }
  });
}

void MacroHotKeys::Stop() {
  recorder_.Stop();
  JoinFinished();
}

void MacroHotKeys::Play() {
  JoinFinished();
  if (playing_ || recorder_.State() != RecorderState::Idle) return;
  if (player_.joinable()) player_.join();
  playing_ = true;
  player_ = std::thread([this] {
    try {
      recorder_.Play(desktop_);
    } catch (const ScriptError& error) {
      if (report_) report_(error.what());
    }
    playing_ = false;
  });
}

}  // namespace kestrix::hotkeys

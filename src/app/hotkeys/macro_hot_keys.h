#pragma once
// The recorder's hot keys: record a macro, stop recording or playing, play the macro.
// Playing and taking in what the recording hook saw run on threads of their own, so
// that the thread of the hot keys stays free for the stop hot key.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "input/recorder.h"
#include "platform/desktop.h"

namespace kestrix::hotkeys {

class MacroHotKeys {
 public:
  // report receives the text of a failure (the recorder was busy, the hook refused).
  MacroHotKeys(platform::Desktop& desktop, TRecorder& recorder,
               std::function<void(const std::string&)> report);
  ~MacroHotKeys();  // stops the recorder and waits for its threads
  MacroHotKeys(const MacroHotKeys&) = delete;
  MacroHotKeys& operator=(const MacroHotKeys&) = delete;

  void Record();
  void Stop();
  void Play();

 private:
  void JoinFinished();

  platform::Desktop& desktop_;
  TRecorder& recorder_;
  std::function<void(const std::string&)> report_;
  std::thread poller_;
  std::thread player_;
  std::atomic<bool> playing_{false};
};

}  // namespace kestrix::hotkeys

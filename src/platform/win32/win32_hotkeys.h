#pragma once
// Global hot keys on Windows. A hot key registered without a window belongs to the thread
// that registers it, and its presses arrive as WM_HOTKEY in that thread's queue, so one
// thread of the desktop, started at the first registration, makes every registration
// and release (the callers' requests are handed to it and wait for its answer) and calls
// the handler for each press. A request made by the handler itself, on that thread, runs
// at once; one from another thread waits while a handler runs.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/win32/win32_api.h"

namespace kestrix::win32 {

class HotKeyThread {
 public:
  HotKeyThread();
  // Releases every hot key and ends the thread.
  ~HotKeyThread();
  HotKeyThread(const HotKeyThread&) = delete;
  HotKeyThread& operator=(const HotKeyThread&) = delete;

  // modifiers are MOD_ flags, vk a virtual key; false with the system's reason in error.
  bool Register(int id, uint32_t modifiers, uint32_t vk, std::string& error);
  bool Unregister(int id);
  // Once this returns the old handler is not running and never called again.
  void SetHandler(std::function<void(int id)> handler);

 private:
  struct Request {
    bool registering = false;
    int id = 0;
    uint32_t modifiers = 0, vk = 0;
    bool done = false, ok = false;
    DWORD error = 0;
  };
  bool Call(Request& request);
  bool Start(std::unique_lock<std::mutex>& lock, DWORD& error);
  void Run();
  void Execute(Request& request);  // on the thread
  void RunRequests();
  void Fire(int id);

  std::mutex mutex_;  // the thread's start, the requests and their answers
  std::condition_variable answered_;
  std::deque<Request*> requests_;
  HANDLE wake_ = nullptr;  // set for a new request and for the end
  bool stopping_ = false;
  bool started_ = false;
  DWORD threadId_ = 0;
  std::thread thread_;

  std::set<int> registered_;  // the ids; used on the thread alone

  std::mutex handlerMutex_;  // held while the handler runs
  std::function<void(int id)> handler_;
};

}  // namespace kestrix::win32

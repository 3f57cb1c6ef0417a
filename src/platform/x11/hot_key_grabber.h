#pragma once
// Global hot keys on X: passive grabs of keys on the root window. A grab belongs to the
// connection that made it, and the presses go to that connection, so a small thread on a
// connection of its own makes the grabs and reads the presses, as the clipboard's owner
// does. Each hot key is grabbed with its modifiers alone and also with NumLock, CapsLock
// and both locked, so that the locks do not hide it. A key another client has grabbed
// (BadAccess) is reported as taken, and none of its grabs is kept.
#include <X11/Xlib.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kestrix::x11 {

class HotKeyGrabber {
 public:
  // Null when the display cannot be opened. The handler is the first SetHandler's.
  static std::unique_ptr<HotKeyGrabber> Open(const std::string& displayName,
                                             std::function<void(int id)> handler);
  ~HotKeyGrabber();
  HotKeyGrabber(const HotKeyGrabber&) = delete;
  HotKeyGrabber& operator=(const HotKeyGrabber&) = delete;

  // modifiers are Win32's MOD_ flags, vk a virtual key; false with the reason in error.
  bool Register(int id, uint32_t modifiers, uint32_t vk, std::string& error);
  bool Unregister(int id);
  // Called on the grabber's thread with the id of each hot key pressed.
  void SetHandler(std::function<void(int id)> handler);

 private:
  struct Grab {
    KeyCode keycode;
    unsigned int state;  // X modifier mask, locks left out
  };
  HotKeyGrabber(Display* display, int wakeRead, int wakeWrite, std::function<void(int id)> handler);
  void Run();
  void Dispatch(const XKeyEvent& event);
  void Ungrab(const Grab& grab);
  void Nudge();
  unsigned int LockMasks();

  Display* display_;
  Window root_;
  int wakeRead_, wakeWrite_;
  std::mutex mutex_;  // the table and every call on display_
  std::map<int, Grab> grabs_;
  std::mutex handlerMutex_;  // held while the handler runs
  std::function<void(int id)> handler_;
  std::thread thread_;
};

}  // namespace kestrix::x11

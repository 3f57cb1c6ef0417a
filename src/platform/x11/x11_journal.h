#pragma once
// Journal hooks on X: recording through the RECORD extension, playback through XTest.
//
// A recording asks the server for the device events of every client (key presses and
// releases, button presses and releases, pointer motion), read on a data connection of
// its own by a thread that waits in XRecordEnableContext; the control connection creates
// and ends the context. Each event becomes a JournalEvent in Win32 terms, stamped with
// the clock's tick count when it arrives: WM_KEYDOWN/UP (WM_SYSKEYDOWN/UP with Alt held
// and Ctrl not) with the virtual key of the key's first group and its set-1 scan code,
// the extended-key flag in bit 15 of paramH; WM_LBUTTONDOWN ... WM_MBUTTONUP and
// WM_MOUSEMOVE with the screen point. Wheel and side buttons are not recorded.
//
// Playback presses keys and buttons and moves the cursor through XTest on the control
// connection. X has no way for the user to cancel it: PlayEvent fails only once the
// playback is stopped. A server without RECORD refuses recordings, one without XTest
// refuses playback.
#include <X11/Xlib.h>
#include <X11/extensions/record.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "platform/desktop.h"

namespace kestrix::x11 {

class X11Journal : public platform::JournalServices {
 public:
  // Nothing is opened until the first recording or playback.
  X11Journal(std::string displayName, Clock& clock);
  ~X11Journal() override;
  X11Journal(const X11Journal&) = delete;
  X11Journal& operator=(const X11Journal&) = delete;

  bool StartRecording(std::string& error) override;
  std::vector<platform::JournalEvent> TakeRecorded() override;
  std::vector<platform::JournalEvent> StopRecording() override;
  bool StartPlayback() override;
  bool PlayEvent(const platform::JournalEvent& event) override;
  void StopPlayback() override;

 private:
  // What a keycode records as: its virtual key (generic Shift, Ctrl, Alt) and scan code.
  struct KeyFacts {
    uint8_t vk = 0;
    uint8_t scan = 0;
    bool extended = false;
  };
  // The helpers below expect mutex_ held.
  bool Connect(std::string& error);
  void LearnKeys();
  void EndRecording();
  static void OnData(XPointer self, XRecordInterceptData* data);
  void Record(int type, unsigned int detail, int rootX, int rootY);

  std::string displayName_;
  Clock& clock_;
  std::mutex mutex_;  // the state and every call on control_
  Display* control_ = nullptr;
  bool hasRecord_ = false, hasXTest_ = false;
  bool playing_ = false;

  Display* data_ = nullptr;  // while recording; used by recordThread_ alone
  XRecordContext context_ = 0;
  std::thread recordThread_;
  std::array<KeyFacts, 256> keys_{};  // by keycode, learnt when a recording starts

  std::mutex eventsMutex_;  // what the record thread shares
  std::condition_variable dataChanged_;
  bool dataStarted_ = false, dataEnded_ = false;
  bool altDown_ = false, controlDown_ = false;
  std::vector<platform::JournalEvent> recorded_;
};

}  // namespace kestrix::x11

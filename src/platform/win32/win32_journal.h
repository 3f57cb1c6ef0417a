#pragma once
// Recording and playback of the user's input on Windows. The journal hooks made for this
// (WH_JOURNALRECORD, WH_JOURNALPLAYBACK) are gone from current systems, so a recording
// uses the low-level keyboard and mouse hooks (WH_KEYBOARD_LL, WH_MOUSE_LL) and a
// playback injects the events with SendInput.
//
// The low-level hooks are called in the thread that installed them, through its message
// queue, so each recording runs a thread of its own that installs both hooks and reads
// its messages until the recording stops. Each event becomes a JournalEvent stamped with
// the clock's tick count when it arrives: keys with the message the system gives
// (WM_KEYDOWN ... WM_SYSKEYUP), the virtual key (Shift, Ctrl and Alt as the generic keys,
// their side in the scan code or the extended flag) with the scan code in its second
// byte, and the scan code with bit 15 for extended keys in paramH; left, middle and right
// buttons and moves with the screen point. The wheel and side buttons are not recorded.
// Injected input is recorded as the user's is, a playback of this program's own
// included: the system marks both alike.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "platform/desktop.h"
#include "platform/win32/win32_api.h"

namespace kestrix::win32 {

class Win32Journal : public platform::JournalServices {
 public:
  explicit Win32Journal(Clock& clock);
  ~Win32Journal() override;
  Win32Journal(const Win32Journal&) = delete;
  Win32Journal& operator=(const Win32Journal&) = delete;

  bool StartRecording(std::string& error) override;
  std::vector<platform::JournalEvent> TakeRecorded() override;
  std::vector<platform::JournalEvent> StopRecording() override;
  bool StartPlayback() override;
  bool PlayEvent(const platform::JournalEvent& event) override;
  void StopPlayback() override;

  // Called by the hooks, on the recording's thread.
  void RecordKey(WPARAM message, const KBDLLHOOKSTRUCT& key);
  void RecordMouse(WPARAM message, const MSLLHOOKSTRUCT& mouse);

 private:
  void RecordLoop();
  void EndRecording();  // expects mutex_ held

  Clock& clock_;
  std::mutex mutex_;  // the recording's thread and the playback's state
  std::thread recordThread_;
  HANDLE stopRecording_ = nullptr;
  bool playing_ = false;

  std::mutex eventsMutex_;  // what the recording's thread shares
  std::condition_variable installed_;
  bool answered_ = false;  // the hooks are in place, or refused
  DWORD hookError_ = 0;    // why they were refused
  std::vector<platform::JournalEvent> recorded_;
};

}  // namespace kestrix::win32

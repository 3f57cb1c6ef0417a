#include "platform/win32/win32_journal.h"

#include <system_error>
#include <utility>

#include "platform/win32/system_error.h"
#include "platform/win32/win32_desktop.h"

namespace kestrix::win32 {

using platform::JournalEvent;
namespace wm = platform::wm;

namespace {

constexpr uint32_t kJournalExtended = 0x8000;  // in paramH of a key event
constexpr uint8_t kRightShiftScan = 0x36;

// The journal a hook of this thread records into: the hooks are called in the thread
// that installed them, so each recording's thread knows its own.
thread_local Win32Journal* t_recording = nullptr;

LRESULT CALLBACK KeyboardHook(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION && t_recording) {
    t_recording->RecordKey(wparam, *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam));
  }
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK MouseHook(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION && t_recording) {
    t_recording->RecordMouse(wparam, *reinterpret_cast<const MSLLHOOKSTRUCT*>(lparam));
  }
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

// The hooks see the key of each side; a journal names the generic Shift, Ctrl and Alt.
uint32_t GenericKey(DWORD vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
      return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
      return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
      return VK_MENU;
    default:
      return vk & 0xFF;
  }
}

// And back: the side a generic key was on shows in its scan code or extended flag.
WORD SidedKey(uint32_t vk, uint8_t scan, bool extended) {
  switch (vk) {
    case VK_SHIFT:
      return scan == kRightShiftScan ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL:
      return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
      return extended ? VK_RMENU : VK_LMENU;
    default:
      return static_cast<WORD>(vk);
  }
}

bool IsRecordedMouseMessage(WPARAM m) {
  return m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_RBUTTONDOWN ||
         m == WM_RBUTTONUP || m == WM_MBUTTONDOWN || m == WM_MBUTTONUP;
}

bool IsKeyMessage(uint32_t m) {
  return m == wm::kKeyDown || m == wm::kKeyUp || m == wm::kSysKeyDown || m == wm::kSysKeyUp;
}

INPUT KeyInput(const JournalEvent& e) {
  uint32_t vk = e.paramL & 0xFF;
  auto scan = static_cast<uint8_t>((e.paramL >> 8) & 0xFF);
  bool extended = (e.paramH & kJournalExtended) != 0;
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = SidedKey(vk, scan, extended);
  input.ki.wScan = scan;
  input.ki.dwFlags = (extended ? KEYEVENTF_EXTENDEDKEY : 0) |
                     (e.message == wm::kKeyUp || e.message == wm::kSysKeyUp ? KEYEVENTF_KEYUP : 0);
  if (vk == 0) input.ki.dwFlags |= KEYEVENTF_SCANCODE;  // a key known by its scan code alone
  return input;
}

// Absolute coordinates are 65536ths of the virtual screen (all monitors); rounded up, so
// that the system's rounding down lands on the pixel asked for.
LONG Normalised(int32_t pixel, int origin, int extent) {
  if (extent <= 0) return 0;
  int64_t offset = static_cast<int64_t>(pixel) - origin;
  return static_cast<LONG>((offset * 65536 + (offset >= 0 ? extent - 1 : 0)) / extent);
}

INPUT MouseInput(const JournalEvent& e) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = Normalised(static_cast<int32_t>(e.paramL), ::GetSystemMetrics(SM_XVIRTUALSCREEN),
                           ::GetSystemMetrics(SM_CXVIRTUALSCREEN));
  input.mi.dy = Normalised(static_cast<int32_t>(e.paramH), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
                           ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  switch (e.message) {
    case wm::kLButtonDown:
      input.mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
      break;
    case wm::kLButtonUp:
      input.mi.dwFlags |= MOUSEEVENTF_LEFTUP;
      break;
    case wm::kRButtonDown:
      input.mi.dwFlags |= MOUSEEVENTF_RIGHTDOWN;
      break;
    case wm::kRButtonUp:
      input.mi.dwFlags |= MOUSEEVENTF_RIGHTUP;
      break;
    case wm::kMButtonDown:
      input.mi.dwFlags |= MOUSEEVENTF_MIDDLEDOWN;
      break;
    case wm::kMButtonUp:
      input.mi.dwFlags |= MOUSEEVENTF_MIDDLEUP;
      break;
    default:
      break;  // a move; a double click only moves, as the recording never holds one
  }
  return input;
}

}  // namespace

Win32Journal::Win32Journal(Clock& clock) : clock_(clock) {}

Win32Journal::~Win32Journal() {
  std::lock_guard lock(mutex_);
  if (recordThread_.joinable()) EndRecording();
}

bool Win32Journal::StartRecording(std::string& error) {
  std::lock_guard lock(mutex_);
  if (recordThread_.joinable()) {
    error = "A recording is running already.";
    return false;
  }
  stopRecording_ = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!stopRecording_) {
    error = SystemErrorText(::GetLastError());
    return false;
  }
  {
    std::lock_guard events(eventsMutex_);
    answered_ = false;
    hookError_ = 0;
    recorded_.clear();
  }
  try {
    recordThread_ = std::thread([this] { RecordLoop(); });
  } catch (const std::system_error&) {
    ::CloseHandle(std::exchange(stopRecording_, nullptr));
    error = SystemErrorText(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  // Input made after this returns must be in the recording: wait for the hooks.
  std::unique_lock events(eventsMutex_);
  installed_.wait(events, [this] { return answered_; });
  DWORD refused = hookError_;
  events.unlock();
  if (refused) {
    EndRecording();
    error = SystemErrorText(refused);
    return false;
  }
  return true;
}

void Win32Journal::RecordLoop() {
  MSG msg;
  ::PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the queue
  t_recording = this;
  HMODULE module = ::GetModuleHandleA(nullptr);
  HHOOK keyboard = ::SetWindowsHookExA(WH_KEYBOARD_LL, &KeyboardHook, module, 0);
  DWORD error = keyboard ? 0 : ::GetLastError();
  HHOOK mouse = keyboard ? ::SetWindowsHookExA(WH_MOUSE_LL, &MouseHook, module, 0) : nullptr;
  if (keyboard && !mouse) error = ::GetLastError();
  // A refusal without an error number still fails.
  if ((!keyboard || !mouse) && error == 0) error = ERROR_INVALID_HOOK_HANDLE;
  {
    std::lock_guard events(eventsMutex_);
    hookError_ = error;
    answered_ = true;
    installed_.notify_all();
  }
  // The hooks are called while this thread reads its messages.
  while (error == 0 && ::MsgWaitForMultipleObjectsEx(1, &stopRecording_, INFINITE, QS_ALLINPUT,
                                                     MWMO_INPUTAVAILABLE) != WAIT_OBJECT_0) {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  }
  if (mouse) ::UnhookWindowsHookEx(mouse);
  if (keyboard) ::UnhookWindowsHookEx(keyboard);
  t_recording = nullptr;
}

void Win32Journal::RecordKey(WPARAM message, const KBDLLHOOKSTRUCT& key) {
  JournalEvent e;
  e.time = clock_.TickCount();
  e.message = static_cast<uint32_t>(message);
  uint32_t scan = key.scanCode & 0xFF;
  // Input injected by virtual key alone comes without a scan code: the keyboard's is given.
  if (scan == 0) scan = ::MapVirtualKeyA(key.vkCode, MAPVK_VK_TO_VSC) & 0xFF;
  e.paramL = GenericKey(key.vkCode) | (scan << 8);
  e.paramH = scan | ((key.flags & LLKHF_EXTENDED) ? kJournalExtended : 0);
  std::lock_guard events(eventsMutex_);
  recorded_.push_back(e);
}

void Win32Journal::RecordMouse(WPARAM message, const MSLLHOOKSTRUCT& mouse) {
  if (!IsRecordedMouseMessage(message)) return;  // the wheel and side buttons
  JournalEvent e;
  e.time = clock_.TickCount();
  e.message = static_cast<uint32_t>(message);
  e.paramL = static_cast<uint32_t>(mouse.pt.x);
  e.paramH = static_cast<uint32_t>(mouse.pt.y);
  std::lock_guard events(eventsMutex_);
  recorded_.push_back(e);
}

std::vector<JournalEvent> Win32Journal::TakeRecorded() {
  std::lock_guard events(eventsMutex_);
  return std::exchange(recorded_, {});
}

void Win32Journal::EndRecording() {
  ::SetEvent(stopRecording_);
  recordThread_.join();
  ::CloseHandle(std::exchange(stopRecording_, nullptr));
}

std::vector<JournalEvent> Win32Journal::StopRecording() {
  std::lock_guard lock(mutex_);
  if (recordThread_.joinable()) EndRecording();
  return TakeRecorded();
}

bool Win32Journal::StartPlayback() {
  std::lock_guard lock(mutex_);
  if (playing_) return false;
  playing_ = true;
  return true;
}

// Input the system does not take (another desktop has the input, such as the secure
// one) cannot be played: the playback ends there, as a cancelled one does.
bool Win32Journal::PlayEvent(const JournalEvent& e) {
  std::lock_guard lock(mutex_);
  if (!playing_) return false;
  INPUT input{};
  if (IsKeyMessage(e.message)) {
    input = KeyInput(e);
  } else if (e.message >= wm::kMouseMove && e.message <= wm::kMButtonDblClk) {
    input = MouseInput(e);
  } else {
    return true;  // nothing of it is input
  }
  if (::SendInput(1, &input, sizeof input) != 1) playing_ = false;
  return playing_;
}

void Win32Journal::StopPlayback() {
  std::lock_guard lock(mutex_);
  playing_ = false;
}

platform::JournalServices* Win32Desktop::Journal() {
  return journal_.get();
}

}  // namespace kestrix::win32

#pragma once
// The machine as the engine sees it. The vocabulary is Win32's (window handles, WM_*
// messages with lParam = y * 65536 + x, virtual-key codes, mouse_event and keybd_event
// flags, process access rights, WaitForInputIdle results) so that engine code reads like
// the commands it implements; each back-end (sim, x11, win32) translates it.
//
// Texts crossing this interface are code page 1251. Calls are safe from any thread:
// several runners use one desktop at once. A failed call returns false, 0, an empty
// value or a null handle; nothing here throws.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"

namespace kestrix::platform {

using Hwnd = uint64_t;  // 0: no window

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool operator==(const Rect&) const = default;
};

// A captured picture, rows top to bottom. Each pixel is 0xAARRGGBB, that is B, G, R, A in
// memory order (a 32-bit BGRA bitmap).
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Script colour numbers put red in the low byte, then green, then blue.
inline uint32_t BgraToColor(uint32_t bgra) {
  return ((bgra >> 16) & 0xFF) | (bgra & 0xFF00) | ((bgra & 0xFF) << 16);
}
inline uint32_t ColorToBgra(uint32_t color) {
  return 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// Window message numbers and flags the engine uses.
namespace wm {
inline constexpr uint32_t kKeyDown = 0x0100, kKeyUp = 0x0101, kChar = 0x0102;
inline constexpr uint32_t kSysKeyDown = 0x0104, kSysKeyUp = 0x0105;
inline constexpr uint32_t kMouseMove = 0x0200, kLButtonDown = 0x0201, kLButtonUp = 0x0202;
inline constexpr uint32_t kLButtonDblClk = 0x0203, kRButtonDown = 0x0204, kRButtonUp = 0x0205;
inline constexpr uint32_t kRButtonDblClk = 0x0206, kMButtonDown = 0x0207, kMButtonUp = 0x0208;
inline constexpr uint32_t kMButtonDblClk = 0x0209, kMouseWheel = 0x020A;
}  // namespace wm

// ShowWindow commands.
namespace sw {
inline constexpr int kHide = 0, kShowNormal = 1, kShowMinimized = 2, kMaximize = 3;
inline constexpr int kShow = 5, kMinimize = 6, kRestore = 9;
}  // namespace sw

// SetWindowPos: where the window goes in the z-order (or a window it goes below), and
// the parts of the call to leave out.
namespace swp {
inline constexpr Hwnd kTop = 0, kBottom = 1;
inline constexpr Hwnd kTopMost = static_cast<Hwnd>(-1), kNoTopMost = static_cast<Hwnd>(-2);
inline constexpr uint32_t kNoSize = 0x0001, kNoMove = 0x0002, kNoZOrder = 0x0004;
}  // namespace swp

// GetWindow relations.
namespace gw {
inline constexpr uint32_t kHwndFirst = 0, kHwndLast = 1, kHwndNext = 2, kHwndPrev = 3;
inline constexpr uint32_t kOwner = 4, kChild = 5;

// The window in a sibling relation (first, last, next, previous) to hwnd among the windows
// of its level, listed top of the z-order first; 0 where there is none, or when hwnd is not
// at that level or the relation is another.
template <typename Handle>
Handle Sibling(const std::vector<Handle>& level, Handle hwnd, uint32_t relation) {
  auto at = std::find(level.begin(), level.end(), hwnd);
  if (at == level.end()) return 0;
  switch (relation) {
    case kHwndFirst:
      return level.front();
    case kHwndLast:
      return level.back();
    case kHwndNext:
      return at + 1 == level.end() ? 0 : *(at + 1);
    case kHwndPrev:
      return at == level.begin() ? 0 : *(at - 1);
    default:
      return 0;
  }
}
}  // namespace gw

// Modifiers of a global hot key (RegisterHotKey's MOD_ flags).
namespace mod {
inline constexpr uint32_t kAlt = 0x0001, kControl = 0x0002, kShift = 0x0004, kWin = 0x0008;
}  // namespace mod

// Thread priorities.
namespace priority {
inline constexpr int kLowest = -2, kNormal = 0, kHighest = 2, kTimeCritical = 15;
}  // namespace priority

// Process access rights.
namespace access {
inline constexpr uint32_t kTerminate = 0x0001, kVmOperation = 0x0008, kVmRead = 0x0010;
inline constexpr uint32_t kVmWrite = 0x0020, kQueryInformation = 0x0400, kSynchronize = 0x00100000;
inline constexpr uint32_t kAllAccess = 0x1F0FFF;
}  // namespace access

// Results of WaitForInputIdle.
inline constexpr uint32_t kWaitIdle = 0;
inline constexpr uint32_t kWaitTimeout = 258;
inline constexpr uint32_t kWaitFailed = 0xFFFFFFFF;

class WindowServices {
 public:
  virtual ~WindowServices() = default;
  // A missing class or title matches any window; visible or not, top of the z-order first.
  virtual Hwnd FindWindow(const std::optional<std::string>& className,
                          const std::optional<std::string>& title) = 0;
  // Top-level windows in z-order, top first.
  virtual std::vector<Hwnd> TopLevelWindows() = 0;
  virtual bool IsWindow(Hwnd hwnd) = 0;
  virtual std::string WindowClass(Hwnd hwnd) = 0;
  virtual std::string WindowText(Hwnd hwnd) = 0;
  virtual bool SetWindowText(Hwnd hwnd, const std::string& text) = 0;
  virtual bool IsWindowVisible(Hwnd hwnd) = 0;
  virtual Hwnd Owner(Hwnd hwnd) = 0;
  virtual Hwnd Parent(Hwnd hwnd) = 0;
  // The window rectangle in screen coordinates.
  virtual bool GetWindowRect(Hwnd hwnd, Rect& rect) = 0;
  // The client area: left and top are 0, right and bottom its width and height.
  virtual bool GetClientRect(Hwnd hwnd, Rect& rect) = 0;
  virtual bool ClientToScreen(Hwnd hwnd, Point& point) = 0;
  virtual bool ScreenToClient(Hwnd hwnd, Point& point) = 0;
  virtual Hwnd WindowFromPoint(Point screen) = 0;
  virtual uint32_t WindowProcessId(Hwnd hwnd) = 0;  // 0 when the window is gone
  virtual Hwnd GetForegroundWindow() = 0;
  virtual bool SetForegroundWindow(Hwnd hwnd) = 0;
  virtual bool ShowWindow(Hwnd hwnd, int command) = 0;
  // The window is minimised (iconic); false where the back-end cannot tell.
  virtual bool IsMinimized(Hwnd hwnd) {
    (void)hwnd;
    return false;
  }
  virtual bool FlashWindow(Hwnd hwnd) = 0;
  // Returns the window's caption to its normal state after flashes; false when the
  // window does not exist.
  virtual bool StopFlashWindow(Hwnd hwnd) = 0;
  // Moves and sizes the window (screen coordinates) and places it in the z-order:
  // insertAfter is one of swp's places or the window it goes below; flags are swp's.
  virtual bool SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int32_t x, int32_t y, int32_t width,
                            int32_t height, uint32_t flags) = 0;
  // A window related to hwnd (one of gw's relations: the first, last, next or previous
  // window at its level in z-order, its owner, its first child); 0 when there is none.
  virtual Hwnd GetWindow(Hwnd /*hwnd*/, uint32_t /*relation*/) { return 0; }
  // The control with the keyboard focus in the foreground window's thread (reached by
  // attaching to that thread's input for the call); 0 when there is none.
  virtual Hwnd FocusedControl() { return 0; }
  // The selection of an edit control in characters (EM_GETSEL); false when none is known.
  virtual bool GetEditSelection(Hwnd /*hwnd*/, uint32_t& /*start*/, uint32_t& /*end*/) {
    return false;
  }
  // Replaces the selection of an edit control by text as an edit the user can undo
  // (EM_REPLACESEL); false when the window is gone.
  virtual bool ReplaceEditSelection(Hwnd /*hwnd*/, const std::string& /*text*/) { return false; }
};

class MessageServices {
 public:
  virtual ~MessageServices() = default;
  virtual bool PostMessage(Hwnd hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) = 0;
  // The alternative posting routine (a second entry into the system's message posting).
  virtual bool PostMessage2(Hwnd hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) = 0;
  virtual int64_t SendMessage(Hwnd hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) = 0;
  // Sends a message and waits at most timeoutMs for the window to handle it: its answer,
  // or nothing when the window is gone or did not answer in time (its program hangs).
  virtual std::optional<int64_t> SendMessageTimeout(Hwnd hwnd, uint32_t msg, uint64_t wparam,
                                                    int64_t lparam, uint32_t timeoutMs) = 0;
};

class InputServices {
 public:
  virtual ~InputServices() = default;
  virtual bool SetCursorPos(int32_t x, int32_t y) = 0;
  virtual Point GetCursorPos() = 0;
  virtual void MouseEvent(uint32_t flags, int32_t dx, int32_t dy, int32_t data) = 0;
  virtual void KeyEvent(uint8_t vk, uint8_t scan, uint32_t flags) = 0;
  virtual int16_t GetAsyncKeyState(int vk) = 0;
  // Keyboard layouts as eight hexadecimal digits ("00000409").
  virtual std::string ActiveLayout() = 0;
  virtual bool ActivateLayout(const std::string& id) = 0;
  // The keyboard layout handle (HKL, the language in the low 16 bits) of the thread of a
  // window; for 0 or a window that is gone the calling thread's. 0 when unknown.
  virtual uint32_t WindowKeyboardLayout(Hwnd /*hwnd*/) { return 0; }
  // Loads a layout given as eight hexadecimal digits; its handle, 0 when it cannot be loaded.
  virtual uint32_t LoadKeyboardLayout(const std::string& /*id*/) { return 0; }
  // Asks a window to switch its input language to a loaded layout
  // (WM_INPUTLANGCHANGEREQUEST); false when the request could not be made.
  virtual bool RequestInputLanguage(Hwnd /*hwnd*/, uint32_t /*layout*/) { return false; }
  // Virtual key (low byte) and shift state (high byte) for a character; -1 when none.
  virtual int16_t VkKeyScan(char c) = 0;
  virtual uint32_t MapVirtualKey(uint32_t code, uint32_t mapType) = 0;
};

class ScreenServices {
 public:
  virtual ~ScreenServices() = default;
  virtual Rect ScreenRect() = 0;
  // A rectangle of the screen as the user sees it. False when nothing could be captured
  // (the image is then left empty, never filled with black).
  virtual bool CaptureScreen(const Rect& screen, Image& image) = 0;
  // A rectangle of one window's client area, in client coordinates, also when covered.
  virtual bool CaptureWindow(Hwnd hwnd, const Rect& client, Image& image) = 0;
  // A rectangle of one window with its frame, in coordinates from the top-left corner of
  // its window rectangle, as the window paints itself (PrintWindow), also when covered.
  // Clipped to the window rectangle; false when nothing could be captured. A back-end
  // that cannot capture frames says false.
  virtual bool CaptureWindowFrame(Hwnd hwnd, const Rect& area, Image& image) {
    (void)hwnd;
    (void)area;
    image = Image{};
    return false;
  }
  // One pixel of the screen as a script colour number.
  virtual std::optional<uint32_t> ScreenPixel(Point screen) = 0;
};

// An opened process. Handles are shared: whoever holds one keeps the process open, and a
// binding that changes swaps the whole handle, so no holder ever sees a closed one.
class ProcessHandle {
 public:
  virtual ~ProcessHandle() = default;
  virtual uint32_t ProcessId() const = 0;
  virtual uint32_t Access() const = 0;
};
using ProcessRef = std::shared_ptr<ProcessHandle>;

struct ModuleInfo {
  std::string name;  // the file name alone
  uint64_t base = 0;
  uint64_t size = 0;
  std::string path;  // the full path; empty when unknown
  uint64_t entry = 0;  // the entry point; 0 when unknown
};

struct ProcessInfo {
  uint32_t pid = 0;
  std::string exeName;
};

struct StartedProcess {
  bool started = false;
  uint32_t pid = 0;
  uint32_t errorCode = 0;  // Win32 error number when not started
};

class ProcessServices {
 public:
  virtual ~ProcessServices() = default;
  // Null when there is no such process or the rights are refused.
  virtual ProcessRef OpenProcess(uint32_t access, uint32_t pid) = 0;
  // Reads or writes up to size bytes; done receives how many were transferred.
  virtual bool ReadMemory(const ProcessRef& process, uint64_t address, void* buffer, size_t size,
                          size_t* done) = 0;
  virtual bool WriteMemory(const ProcessRef& process, uint64_t address, const void* data,
                           size_t size, size_t* done) = 0;
  // 32 or 64; 0 when unknown.
  virtual int ProcessBits(const ProcessRef& process) = 0;
  virtual std::vector<ModuleInfo> Modules(const ProcessRef& process) = 0;
  virtual std::vector<ProcessInfo> Processes() = 0;
  // kWaitIdle, kWaitTimeout or kWaitFailed (also for a null handle).
  virtual uint32_t WaitForInputIdle(const ProcessRef& process, uint32_t timeoutMs) = 0;
  // Starts a program from a command line, the working folder given for the child only.
  virtual StartedProcess StartProcess(const std::string& commandLine, const std::string& folder,
                                      int show) = 0;
  virtual bool TerminateProcess(const ProcessRef& process, uint32_t exitCode) = 0;
  // Waits up to timeoutMs for a process started by StartProcess to end: kWaitIdle when it
  // has ended (exitCode holds its exit code), kWaitTimeout while it runs, kWaitFailed when
  // it cannot be waited for (exitCode then holds the Win32 error number). A back-end that
  // cannot wait for processes fails with error 50 (not supported).
  virtual uint32_t WaitForProcessEnd(uint32_t pid, uint32_t timeoutMs, uint32_t& exitCode) {
    (void)pid, (void)timeoutMs;
    exitCode = 50;
    return kWaitFailed;
  }
  // The process id of the program itself, which commands that end programs spare; 0 when
  // the back-end does not know it.
  virtual uint32_t CurrentProcessId() { return 0; }
  // Sets the priority of the calling thread, in Win32's numbers (see priority).
  virtual bool SetThreadPriority(int priority) = 0;
  // Sets the priority of another process's main thread (its first), in the same numbers;
  // false when the process is gone, the number unknown or the system refuses.
  virtual bool SetMainThreadPriority(uint32_t pid, int priority) {
    (void)pid, (void)priority;
    return false;
  }
};

enum class RegistryRoot { CurrentUser, LocalMachine };

// A lock shared by every process of the machine, held while the object lives.
class NamedLock {
 public:
  virtual ~NamedLock() = default;
};

class SystemServices {
 public:
  virtual ~SystemServices() = default;
  virtual std::optional<std::string> RegistryRead(RegistryRoot root, const std::string& key,
                                                  const std::string& name) = 0;
  virtual bool RegistryWrite(RegistryRoot root, const std::string& key, const std::string& name,
                             const std::string& value) = 0;
  virtual std::string ClipboardText() = 0;
  virtual bool SetClipboardText(const std::string& text) = 0;
  // Null while another holder has the lock.
  virtual std::unique_ptr<NamedLock> TryLockNamed(const std::string& name) = 0;
  virtual uint16_t AddAtom(const std::string& name) = 0;
  virtual uint16_t FindAtom(const std::string& name) = 0;
  virtual bool DeleteAtom(uint16_t atom) = 0;
  // Plays a sound file to its end; false when it cannot be played.
  virtual bool PlaySoundFile(const std::string& path) = 0;
  virtual void PlayBuiltinSound() = 0;
  // Global hot keys: a key (virtual key) with modifiers (mod's flags) that reaches this
  // program whichever window has the focus. False, with the reason in error, when the id
  // is in use, the key is registered already (by this program or another) or the
  // back-end has no hot keys; a failed registration leaves nothing registered.
  virtual bool RegisterHotKey(int id, uint32_t modifiers, uint32_t vk, std::string& error) {
    (void)id, (void)modifiers, (void)vk;
    error = "This desktop has no global hot keys.";
    return false;
  }
  // Releases a hot key; false when the id is not registered.
  virtual bool UnregisterHotKey(int id) {
    (void)id;
    return false;
  }
  // The handler is called with the id of each registered hot key that is pressed, on a
  // thread of the back-end (never the caller's), one press at a time. An empty handler
  // drops the presses. Once this returns the old handler is not running and never called
  // again; a handler may call the desktop but not set the handler.
  virtual void SetHotKeyHandler(std::function<void(int id)> handler) { (void)handler; }
};

// One event of the user's input as the system's journal hooks see it (EVENTMSG).
struct JournalEvent {
  uint32_t message = 0;  // WM_KEYDOWN, WM_MOUSEMOVE, ...
  uint32_t paramL = 0;   // keys: virtual key, scan code in the second byte; mouse: x
  uint32_t paramH = 0;   // keys: scan code and flags; mouse: y
  uint32_t time = 0;     // tick count
  uint32_t hwnd = 0;
  bool operator==(const JournalEvent&) const = default;
};

// Recording the user's keyboard and mouse input system-wide, and playing input back in
// its place. One recording and one playback at a time for the whole machine.
class JournalServices {
 public:
  virtual ~JournalServices() = default;
  // False, with the system's text for the failure, when the hook is refused.
  virtual bool StartRecording(std::string& error) = 0;
  // The events recorded since the last call, oldest first, each stamped with the tick
  // count at which it happened.
  virtual std::vector<JournalEvent> TakeRecorded() = 0;
  // Ends the recording and gives the events not taken yet.
  virtual std::vector<JournalEvent> StopRecording() = 0;
  // Takes over the input for playback; false when the hook is refused.
  virtual bool StartPlayback() = 0;
  // Delivers one event as input now. False once the user or the system has cancelled
  // the playback (Ctrl+Esc, WM_CANCELJOURNAL); the playback has then ended.
  virtual bool PlayEvent(const JournalEvent& event) = 0;
  virtual void StopPlayback() = 0;
};

// One desktop: all services of one back-end, and the clock its waits run on.
class Desktop : public WindowServices,
                public MessageServices,
                public InputServices,
                public ScreenServices,
                public ProcessServices,
                public SystemServices {
 public:
  virtual std::string BackendName() const = 0;
  virtual Clock& clock() = 0;
  // The journal hooks; null on a desktop that has none.
  virtual JournalServices* Journal() { return nullptr; }
};

}  // namespace kestrix::platform

#pragma once
// The real desktop of an X server (a native X11 session, XWayland, Xvfb).
//
// How the Win32 vocabulary maps onto X:
// - A window handle is the X window id. Top-level windows are the clients an EWMH window
//   manager lists in _NET_CLIENT_LIST_STACKING, or the children of the root window when no
//   such manager runs. Their class is the class part of WM_CLASS; FindWindow matches either
//   part. X11Options::clientXClass names the X class of the game client (under Wine, the
//   executable's name), which is then reported as the client's Win32 class; Wine's hidden
//   "Default IME" windows share that X class and keep it.
// - Titles are _NET_WM_NAME (UTF-8), else WM_NAME (Latin-1), converted to code page 1251.
// - The window rectangle is the client's, grown by _NET_FRAME_EXTENTS.
// - Posted and sent messages become events sent to the window with XSendEvent (they carry
//   the send_event flag); SendMessage answers 0, and SendMessageTimeout never waits: the
//   server takes the event whether or not the window's program answers. System input
//   goes through XTest.
// - Minimising without a window manager unmaps the window (nothing else can iconify it).
// - Capture reads the screen (root window) through XShm, or XGetImage where XShm is
//   missing or refused. A window is read from its own off-screen pixmap where the server
//   has Composite (so covered parts are its own), else from the screen. A rectangle is
//   clipped to the screen or the client area; a window must be mapped to be captured.
// - Keyboard layouts are the XKB groups of the core keyboard.
// - Processes are forwarded to the ProcessServices given at construction.
// - Atoms are a table of this process (not shared with other processes); named locks are
//   lock files (posix/named_file_lock.h); the registry is a JSON file of our own
//   (registry_store.h); sound files are not played (PlaySoundFile fails), the built-in
//   sound is the X bell.
// - Hot keys are passive key grabs on the root window, made and read by a thread with a
//   connection of its own (hot_key_grabber.h); the handler runs on that thread.
// - Journal hooks record through the RECORD extension and play back through XTest
//   (x11_journal.h).
#include <X11/Xlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "platform/atom_table.h"
#include "platform/desktop.h"
#include "platform/local_locks.h"
#include "platform/x11/delayed_calls.h"
#include "platform/x11/x11_backend.h"

namespace kestrix::x11 {

class SelectionOwner;
class HotKeyGrabber;
class X11Journal;
class ShmBuffer;
class RegistryStore;

class X11Desktop : public platform::Desktop {
 public:
  // Null, with the reason in error, when the display cannot be opened.
  static std::unique_ptr<X11Desktop> Open(const X11Options& options,
                                          platform::ProcessServices& processes, Clock& clock,
                                          std::string& error);
  ~X11Desktop() override;
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  std::string BackendName() const override { return "x11"; }
  Clock& clock() override { return clock_; }

  // Windows.
  platform::Hwnd FindWindow(const std::optional<std::string>& className,
                            const std::optional<std::string>& title) override;
  std::vector<platform::Hwnd> TopLevelWindows() override;
  bool IsWindow(platform::Hwnd hwnd) override;
  std::string WindowClass(platform::Hwnd hwnd) override;
  std::string WindowText(platform::Hwnd hwnd) override;
  bool SetWindowText(platform::Hwnd hwnd, const std::string& text) override;
  bool IsWindowVisible(platform::Hwnd hwnd) override;
  platform::Hwnd Owner(platform::Hwnd hwnd) override;
  platform::Hwnd Parent(platform::Hwnd hwnd) override;
  bool GetWindowRect(platform::Hwnd hwnd, platform::Rect& rect) override;
  bool GetClientRect(platform::Hwnd hwnd, platform::Rect& rect) override;
  bool ClientToScreen(platform::Hwnd hwnd, platform::Point& point) override;
  bool ScreenToClient(platform::Hwnd hwnd, platform::Point& point) override;
  platform::Hwnd WindowFromPoint(platform::Point screen) override;
  uint32_t WindowProcessId(platform::Hwnd hwnd) override;
  platform::Hwnd GetForegroundWindow() override;
  bool SetForegroundWindow(platform::Hwnd hwnd) override;
  bool ShowWindow(platform::Hwnd hwnd, int command) override;
  bool FlashWindow(platform::Hwnd hwnd) override;
  bool StopFlashWindow(platform::Hwnd hwnd) override;
  platform::Hwnd GetWindow(platform::Hwnd hwnd, uint32_t relation) override;
  bool SetWindowPos(platform::Hwnd hwnd, platform::Hwnd insertAfter, int32_t x, int32_t y,
                    int32_t width, int32_t height, uint32_t flags) override;

  // Messages.
  bool PostMessage(platform::Hwnd hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) override;
  bool PostMessage2(platform::Hwnd hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) override;
  int64_t SendMessage(platform::Hwnd hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) override;
  std::optional<int64_t> SendMessageTimeout(platform::Hwnd hwnd, uint32_t msg, uint64_t wparam,
                                            int64_t lparam, uint32_t timeoutMs) override;

  // System input.
  bool SetCursorPos(int32_t x, int32_t y) override;
  platform::Point GetCursorPos() override;
  void MouseEvent(uint32_t flags, int32_t dx, int32_t dy, int32_t data) override;
  void KeyEvent(uint8_t vk, uint8_t scan, uint32_t flags) override;
  int16_t GetAsyncKeyState(int vk) override;
  std::string ActiveLayout() override;
  bool ActivateLayout(const std::string& id) override;
  int16_t VkKeyScan(char c) override;
  uint32_t MapVirtualKey(uint32_t code, uint32_t mapType) override;

  // Screen.
  platform::Rect ScreenRect() override;
  bool CaptureScreen(const platform::Rect& screen, platform::Image& image) override;
  bool CaptureWindow(platform::Hwnd hwnd, const platform::Rect& client,
                     platform::Image& image) override;
  bool CaptureWindowFrame(platform::Hwnd hwnd, const platform::Rect& area,
                          platform::Image& image) override;
  std::optional<uint32_t> ScreenPixel(platform::Point screen) override;

  // Processes: forwarded.
  platform::ProcessRef OpenProcess(uint32_t access, uint32_t pid) override;
  bool ReadMemory(const platform::ProcessRef& process, uint64_t address, void* buffer, size_t size,
                  size_t* done) override;
  bool WriteMemory(const platform::ProcessRef& process, uint64_t address, const void* data,
                   size_t size, size_t* done) override;
  int ProcessBits(const platform::ProcessRef& process) override;
  std::vector<platform::ModuleInfo> Modules(const platform::ProcessRef& process) override;
  std::vector<platform::ProcessInfo> Processes() override;
  uint32_t WaitForInputIdle(const platform::ProcessRef& process, uint32_t timeoutMs) override;
  platform::StartedProcess StartProcess(const std::string& commandLine, const std::string& folder,
                                        int show) override;
  bool TerminateProcess(const platform::ProcessRef& process, uint32_t exitCode) override;
  bool SetThreadPriority(int priority) override;
  bool SetMainThreadPriority(uint32_t pid, int priority) override;
  uint32_t WaitForProcessEnd(uint32_t pid, uint32_t timeoutMs, uint32_t& exitCode) override;
  uint32_t CurrentProcessId() override;

  // System.
  std::optional<std::string> RegistryRead(platform::RegistryRoot root, const std::string& key,
                                          const std::string& name) override;
  bool RegistryWrite(platform::RegistryRoot root, const std::string& key, const std::string& name,
                     const std::string& value) override;
  std::string ClipboardText() override;
  bool SetClipboardText(const std::string& text) override;
  std::unique_ptr<platform::NamedLock> TryLockNamed(const std::string& name) override;
  uint16_t AddAtom(const std::string& name) override;
  uint16_t FindAtom(const std::string& name) override;
  bool DeleteAtom(uint16_t atom) override;
  bool PlaySoundFile(const std::string& path) override;
  void PlayBuiltinSound() override;
  bool RegisterHotKey(int id, uint32_t modifiers, uint32_t vk, std::string& error) override;
  bool UnregisterHotKey(int id) override;
  void SetHotKeyHandler(std::function<void(int id)> handler) override;

  // Journal hooks: RECORD and XTest on connections of their own.
  platform::JournalServices* Journal() override;

 private:
  struct Atoms;
  X11Desktop(Display* display, const X11Options& options, platform::ProcessServices& processes,
             Clock& clock);

  // Helpers below expect mutex_ held.
  bool HasWindowManager();
  std::vector<Window> StackingTopFirst();
  bool IsShown(Window window);
  Window TopLevelOf(Window window);
  std::string ClassOf(Window window);
  std::string ResNameOf(Window window);
  std::string TitleOf(Window window);
  bool WindowRectOf(Window window, platform::Rect& rect);
  bool FrameExtents(Window window, long extents[4]);
  bool TranslateToRoot(Window window, int x, int y, int& rootX, int& rootY);
  std::vector<unsigned long> CardinalProperty(Window window, Atom property, Atom type);
  void SendWmState(Window window, bool add, Atom first, Atom second);
  int ActiveGroup();
  std::vector<std::string> GroupLayoutIds();
  bool SendKeyEvent(Window window, bool press, KeyCode keycode, unsigned int state);
  bool SendButtonEvent(Window window, int type, unsigned int button, unsigned int state, int x,
                       int y);
  bool PostTranslated(Window window, uint32_t msg, uint64_t wparam, int64_t lparam);
  unsigned int KeyMessageState(uint64_t wparam, bool altContext);
  void AwaitButtons(unsigned int buttons, unsigned int pressed);
  bool SetUrgency(Window window, bool urgent);
  std::vector<Window> ChildrenTopFirst(Window window);
  Window FrameOf(Window window);
  Window ParentOf(Window window);
  bool PostCharacter(Window window, unsigned char character);
  bool HoldPress(Window window, KeyCode keycode, unsigned int state);
  bool SendHeldPress(Window window);
  bool TypesCharacter(KeyCode keycode, unsigned int state);
  bool CaptureDrawable(Drawable drawable, int x, int y, int width, int height,
                       platform::Image& image);
  bool CaptureFrom(Drawable drawable, Visual* visual, int depth, const platform::Rect& area,
                   platform::Image& image);
  bool CaptureWindowArea(Window window, const platform::Rect& area, platform::Image& image);
  bool CaptureComposited(Window window, const XWindowAttributes& attributes,
                         const platform::Rect& client, platform::Image& image);
  KeyCode KeycodeOfVk(uint32_t vk, bool extended);

  Display* display_;
  Window root_;
  X11Options options_;
  platform::ProcessServices& processes_;
  Clock& clock_;
  std::unique_ptr<Atoms> atoms_;
  std::mutex mutex_;  // every call on display_
  bool shmAvailable_ = false;
  std::unique_ptr<ShmBuffer> shm_;  // captures through shared memory
  bool compositeAvailable_ = false;
  std::set<Window> redirected_;  // windows we had the server draw off-screen
  // Key-down messages of keys that type, per window, held back for the character message
  // that may follow (which then gives the press its modifiers), until another message
  // for the window or a moment later.
  struct HeldPress {
    KeyCode keycode = 0;
    unsigned int state = 0;
  };
  std::map<Window, HeldPress> heldPresses_;
  // Per window, the key whose press has typed, while it is down: its character message
  // types nothing more.
  std::map<Window, KeyCode> typedPresses_;
  // Sends the held presses in time; ended before the connection closes.
  std::unique_ptr<DelayedCalls> pressFlushes_ = std::make_unique<DelayedCalls>();

  std::unique_ptr<SelectionOwner> clipboard_;
  std::unique_ptr<RegistryStore> registry_;

  platform::AtomTable atomTable_;
  platform::LocalLocks localLocks_;  // where no lock file can be made
  Window requestor_ = 0;             // receives clipboard texts we read

  std::mutex hotKeySetMutex_;  // one SetHotKeyHandler at a time, so the last one wins
  std::mutex hotKeysMutex_;    // the grabber's creation and the handler kept for it
  std::unique_ptr<HotKeyGrabber> hotKeys_;
  std::function<void(int id)> hotKeyHandler_;
  std::unique_ptr<X11Journal> journal_;
  // Takes back the urgency of flashed windows; ended before the connection closes.
  std::unique_ptr<DelayedCalls> flashes_ = std::make_unique<DelayedCalls>();
};

}  // namespace kestrix::x11

#pragma once
// The real Windows desktop: each service of platform::Desktop made of the user32, gdi32,
// kernel32 and advapi32 calls of the same vocabulary. Texts cross the ANSI calls as they
// are, so they are code page 1251 exactly when the system's ANSI code page is 1251; the
// clipboard converts explicitly and is code page 1251 on every system.
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/desktop.h"
#include "platform/win32/win32_children.h"

namespace kestrix::win32 {

// Names held by this process, shared by all its desktops; a second attempt from any thread
// of the process is refused (a Win32 mutex would let its owning thread in again).
struct HeldLockNames {
  std::mutex mutex;
  std::set<std::string> names;
};

class HotKeyThread;
class Win32Journal;

class Win32Desktop final : public platform::Desktop {
 public:
  Win32Desktop();
  ~Win32Desktop() override;

  std::string BackendName() const override { return "win32"; }
  Clock& clock() override;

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

  // Processes.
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
  uint32_t WaitForProcessEnd(uint32_t pid, uint32_t timeoutMs, uint32_t& exitCode) override;
  uint32_t CurrentProcessId() override;
  bool SetThreadPriority(int priority) override;
  bool SetMainThreadPriority(uint32_t pid, int priority) override;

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

  // Global hot keys: registered by a thread of the desktop, which calls the handler.
  bool RegisterHotKey(int id, uint32_t modifiers, uint32_t vk, std::string& error) override;
  bool UnregisterHotKey(int id) override;
  void SetHotKeyHandler(std::function<void(int id)> handler) override;

  // Recording through low-level hooks, playback through SendInput (win32_journal.h).
  platform::JournalServices* Journal() override;

 private:
  std::shared_ptr<HeldLockNames> heldLocks_;
  std::mutex clipboardMutex_;  // one clipboard session of this process at a time
  StartedChildren children_;   // the programs StartProcess started
  std::unique_ptr<HotKeyThread> hotKeys_;
  std::unique_ptr<Win32Journal> journal_;
};

// The name of the system mutex behind a lock name: a hash of the name's bytes, since a
// mutex name may not contain a backslash and file names (the usual lock names) do.
std::string MutexNameFor(const std::string& lockName);

}  // namespace kestrix::win32

#pragma once
// The simulated desktop: windows, screen, input, processes and system services in
// memory, built from a scenario (docs/scenario-format.md). Every action a script takes on
// it is written to the trace (docs/trace-format.md); queries are not traced.
//
// Behaviour where the system's is not modelled exactly:
// - One z-order list holds all windows, child windows too; painting and WindowFromPoint
//   follow it, so a child listed above its parent is drawn over it and found first.
//   TopLevelWindows and FindWindow see only windows without a parent.
// - FindWindow compares the class and the title ignoring case (Latin and Cyrillic), as
//   the system's lookup does.
// - Messages change nothing: they are traced, also to a handle that is no window (the
//   line then carries "ok": false and the call returns false). SendMessage answers 0.
// - SetForegroundWindow raises the window (with its children) to the top of the z-order.
//   Hiding or minimising the foreground window hands the foreground to the topmost other
//   shown top-level window. A minimised window stays visible but is neither painted nor
//   found under a point; its rectangle is kept.
// - CaptureScreen clips the rectangle to the screen: the image covers the intersection
//   (its top-left pixel is the intersection's top-left corner) and the call fails only
//   when the intersection is empty. CaptureWindow clips to the client area the same way
//   and paints the window alone, even when it is covered, hidden or minimised.
//   CaptureWindowFrame does the same for the whole window rectangle: the window's colour
//   with its client area's content.
// - SetWindowPos keeps the frame: a new size moves the client area's right and bottom
//   edges with the window's. Top-most windows are not modelled: top-most and
//   not-top-most place the window on top like kTop. A window placed below another goes
//   right after that window's children. The foreground does not change. A rectangle
//   beyond the coordinates a scenario allows fails the call, and a negative size is 0.
// - SetThreadPriority changes nothing; it accepts Win32's thread priorities (-15, -2 to
//   2, 15) and fails for other numbers. SetMainThreadPriority accepts the same numbers
//   for a process the desktop lists, and fails for any other.
// - Processes: the rights of a handle are checked as the system does (memory reads need
//   kVmRead, writes kVmWrite and kVmOperation, Modules kVmRead and kQueryInformation,
//   ProcessBits kQueryInformation, TerminateProcess kTerminate). A read or write that
//   leaves the memory blocks fails after transferring the contiguous part from the start
//   (adjacent blocks count as contiguous). WaitForInputIdle answers from the process's
//   idle state; in the timeout state it first sleeps the time-out on the desktop's clock
//   (an infinite time-out is not slept).
// - StartProcess runs nothing: it records "exec" and lists a new idle process (a fresh
//   pid from 10000 up, named after the program of the command line). An empty command
//   line fails with error 2. TerminateProcess marks the process terminated: it leaves the
//   process list, its windows close, and its handles stop working.
// - WaitForProcessEnd: a process with an "exit" code in the scenario has ended with it (it
//   is not listed and cannot be opened), a terminated one with the code it was terminated
//   with; any other process runs on (the wait sleeps its time-out on the desktop's
//   clock). An unknown pid fails with error 6.
// - SendMessage answers from the window's "replies" of the scenario (0 when none fits).
//   SendMessageTimeout answers the same, except to a window the scenario marks "hung":
//   there the send is traced as failed and the call returns nothing after sleeping its
//   time-out on the desktop's clock.
// - CurrentProcessId is the scenario's "self" (0: none).
// - A started program listed in the scenario's "programs" fails with its error, or ends
//   at once with its exit code.
// - The cursor stays on the screen: SetCursorPos and mouse moves clamp it, as the system
//   does; the trace keeps the point that was asked for.
// - The layout that key translation uses is one setting of the whole desktop. Key state
//   comes from keybd_event and mouse_event calls (and SetKeyHeld); the "pressed since the
//   last call" bit of GetAsyncKeyState is not modelled.
// - Journal hooks: a recording sees only the input fed with FeedUserInput, stamped with
//   the tick count at which it is fed. A played event moves the key state and the cursor
//   (its point taken as a screen point) but sends no window message. One recording and
//   one playback at a time; a refused hook fails with "Access is denied.".
// - Hot keys (sim_hotkeys.cpp): a registration is kept in this desktop object and fires
//   only when a test presses its key with PressHotKey; keys marked taken with
//   TakeHotKeyElsewhere stand for another program's. Registrations are not traced.
// - Named locks and atoms live in this desktop object: two SimDesktops are two machines.
//   Sounds play nothing and take no time; a file sound succeeds when the file can be
//   opened.
// - Focus and selections (sim_controls.cpp): the scenario's focus window is the focused
//   control while its top-level window is the foreground window. Every window keeps a
//   selection in its text, as an edit control does; replacing it leaves the caret after
//   the new text, and the undo buffer is not modelled.
// - Each window has the keyboard layout of its thread: its scenario layout, else the
//   desktop's; an input-language request changes that one window's. A layout id whose
//   first four digits are 0 has the handle language * 0x10001, any other its own number.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/clock.h"
#include "platform/atom_table.h"
#include "platform/desktop.h"
#include "platform/local_locks.h"
#include "platform/sim/scenario.h"
#include "platform/sim/trace_writer.h"

namespace kestrix::posix {
class ProcessStarter;
}  // namespace kestrix::posix

namespace kestrix::sim {

class SimDesktop : public platform::Desktop, public platform::JournalServices {
 public:
  explicit SimDesktop(Scenario scenario, Clock& clock = SystemClock(),
                      std::unique_ptr<TraceWriter> trace = nullptr);
  ~SimDesktop() override;
  SimDesktop(const SimDesktop&) = delete;
  SimDesktop& operator=(const SimDesktop&) = delete;

  std::string BackendName() const override { return "sim"; }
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
  bool SetWindowPos(platform::Hwnd hwnd, platform::Hwnd insertAfter, int32_t x, int32_t y,
                    int32_t width, int32_t height, uint32_t flags) override;
  platform::Hwnd GetWindow(platform::Hwnd hwnd, uint32_t relation) override;
  platform::Hwnd FocusedControl() override;
  bool GetEditSelection(platform::Hwnd hwnd, uint32_t& start, uint32_t& end) override;
  bool ReplaceEditSelection(platform::Hwnd hwnd, const std::string& text) override;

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
  uint32_t WindowKeyboardLayout(platform::Hwnd hwnd) override;
  uint32_t LoadKeyboardLayout(const std::string& id) override;
  bool RequestInputLanguage(platform::Hwnd hwnd, uint32_t layout) override;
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
  uint32_t CurrentProcessId() override { return selfPid_; }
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
  bool RegisterHotKey(int id, uint32_t modifiers, uint32_t vk, std::string& error) override;
  bool UnregisterHotKey(int id) override;
  void SetHotKeyHandler(std::function<void(int id)> handler) override;

  // Journal hooks (sim_journal.cpp): recording takes the input that tests feed with
  // FeedUserInput; playback traces each event and acts on the key state and the cursor.
  platform::JournalServices* Journal() override { return this; }
  bool StartRecording(std::string& error) override;
  std::vector<platform::JournalEvent> TakeRecorded() override;
  std::vector<platform::JournalEvent> StopRecording() override;
  bool StartPlayback() override;
  bool PlayEvent(const platform::JournalEvent& event) override;
  void StopPlayback() override;

  // Test helpers: what a user or the game would do to the desktop meanwhile. None of
  // them is traced. Each returns false when the window or process does not exist.
  bool SetProcessIdle(uint32_t pid, IdleState state);
  // Holds a key or mouse button down (or lets it go) as if the user pressed it.
  bool SetKeyHeld(int vk, bool down);
  bool IsMinimized(platform::Hwnd hwnd);
  // Opens a window on top of the z-order; false when the handle is 0 or taken, or the
  // parent is no window. Coordinates must be in the range a scenario allows.
  bool AddWindow(const ScenarioWindow& window);
  // Closes a window and its children, as when the program closes it.
  bool CloseWindow(platform::Hwnd hwnd);
  // Paints one pixel of a window's client area over its content (colour as in scenarios).
  bool SetWindowPixel(platform::Hwnd hwnd, platform::Point client, uint32_t color);
  // The user's input as a recording hook sees it, stamped with the current tick count;
  // dropped while nothing records.
  void FeedUserInput(uint32_t message, uint32_t paramL, uint32_t paramH, uint32_t hwnd = 0);
  // The user cancels a running playback (Ctrl+Esc): the next PlayEvent fails.
  void CancelPlayback();
  // Makes the journal hooks fail to install, as a system that refuses them does.
  void RefuseJournalHooks(bool refuse);
  // The user presses a key with modifiers (mod's flags): the handler is called, on the
  // calling thread, with the id registered for exactly that key; false when none is.
  bool PressHotKey(uint32_t modifiers, uint32_t vk);
  // Another program holds (or lets go of) a hot key: registering it fails as taken.
  void TakeHotKeyElsewhere(uint32_t modifiers, uint32_t vk, bool taken);
  // Named locks from then on are the system's, shared with other processes, instead of
  // this object's own; for a run whose files are real files other programs use too.
  void UseSystemLocks(bool use);
  // Programs from then on are started for real, without a shell (platform/host/
  // process_start.h), and WaitForProcessEnd waits for them; for runs that start real
  // programs. Terminating and opening such processes still acts on the simulated ones.
  void UseRealProcesses(bool use);
  // How many memory reads were asked for so far, successful or not; tests prove with it
  // that a value is read once where it should be.
  uint64_t MemoryReads() const { return memoryReads_.load(); }

 private:
  struct Window {
    ScenarioWindow model;
    bool minimized = false;
    uint32_t requestedLayout = 0;  // set by an input-language request; 0: none
    std::vector<uint32_t> answerCounts = {};  // the fitting messages so far, by answer
  };
  struct Process {
    ScenarioProcess model;
    bool terminated = false;
  };
  // Answers a sent message from the window's replies; 0 when none matches.
  int64_t Reply(platform::Hwnd hwnd, uint32_t msg, uint64_t wparam, int64_t lparam);
  // The window's program writes what its answers say for a message that came.
  void AnswerMessage(Window& window, uint32_t msg, uint64_t wparam, int64_t lparam);
  // Puts bytes into a live process's memory as far as its blocks reach; nothing traced.
  void PutProcessBytes(uint32_t pid, uint64_t address, const std::string& bytes);
  using RegistryKey = std::tuple<platform::RegistryRoot, std::string, std::string>;

  // All private helpers expect mutex_ to be held.
  Window* Find(platform::Hwnd hwnd);
  Window* ParentOf(const Window& w);
  bool Visible(const Window& w);
  bool Shown(const Window& w);
  bool InTree(const Window& w, platform::Hwnd root);
  platform::Hwnd RootOf(platform::Hwnd hwnd);
  void Raise(platform::Hwnd root);
  // Moves the window and its children to the place of SetWindowPos's insertAfter; false
  // when that names no window.
  bool PlaceTree(platform::Hwnd root, platform::Hwnd insertAfter);
  void PassForegroundOn();
  void RemoveWindows(platform::Hwnd root);
  bool TraceMessage(const char* op, platform::Hwnd hwnd, uint32_t msg, uint64_t wparam,
                    int64_t lparam);
  void MoveCursor(int64_t x, int64_t y);
  void TrackButtons(uint32_t flags, int32_t data);
  bool Capture(const platform::Rect& screen, platform::Image& image);
  Process* FindProcess(uint32_t pid);
  Process* Resolve(const platform::ProcessRef& process, uint32_t rights);
  uint32_t NewPid();
  void Trace(const TraceRecord& record);
  bool TraceFlash(const char* op, platform::Hwnd hwnd);

  Clock& clock_;
  std::unique_ptr<TraceWriter> trace_;
  std::mutex mutex_;
  std::atomic<uint64_t> memoryReads_{0};
  int32_t screenWidth_;
  int32_t screenHeight_;
  uint32_t screenColor_;
  std::vector<Window> windows_;  // top of the z-order first
  platform::Hwnd foreground_;
  platform::Hwnd focus_ = 0;
  platform::Point cursor_;
  std::array<bool, 256> held_{};
  std::string layout_;
  std::vector<Process> processes_;
  uint32_t nextPid_ = 10000;
  std::map<RegistryKey, std::string> registry_;
  std::string clipboard_;
  platform::LocalLocks localLocks_;
  std::atomic<bool> systemLocks_ = false;
  platform::AtomTable atoms_;
  bool recording_ = false;
  std::vector<platform::JournalEvent> recorded_;
  bool playing_ = false;
  bool journalRefused_ = false;
  uint32_t selfPid_ = 0;
  std::vector<ScenarioProgram> programs_;
  std::atomic<bool> realProcessesOn_ = false;
  std::unique_ptr<posix::ProcessStarter> realProcesses_;
  std::map<int, std::pair<uint32_t, uint32_t>> hotKeys_;  // id: modifiers and key
  std::set<std::pair<uint32_t, uint32_t>> hotKeysElsewhere_;
  std::mutex hotKeyHandlerMutex_;  // held while the handler runs
  std::function<void(int id)> hotKeyHandler_;
};

}  // namespace kestrix::sim

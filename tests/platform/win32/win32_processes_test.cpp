// Processes of the Win32 desktop: this test's own memory and modules, and children started
// from this same program, which run one of the Win32Child cases below and wait for a signal.
#include "platform/win32/win32_api.h"
//
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/win32/scoped_handles.h"
#include "platform/win32/win32_desktop.h"
#include "test_window.h"

namespace kestrix::win32 {
namespace {

namespace access = platform::access;

// The tests drive the process calls of Win32Desktop against this very process and against
// children, and compare the answers with what the Win32 API itself says. Both sides build the
// event and lock names from one tag, which the parent hands down in the environment. A Child
// creates its events, starts the process and waits for the ready signal; the child's case does its
// part, signals and stays until released or until its timeout passes. Checks made inside a child
// reach the parent as its exit code, so a test has to wait for that code to notice them.
constexpr DWORD kChildTimeoutMs = 30000;

// In the parent this is its own process id, in a child the parent's: with parent 4321, a child
// numbered 987 still opens "Kestrix.Test.Ready.4321".
std::string Tag() {
  const char* tag = std::getenv("KESTRIX_CHILD_TAG");
  return tag ? tag : std::to_string(::GetCurrentProcessId());
}
std::string ReadyEvent() {
  return "Kestrix.Test.Ready." + Tag();
}
std::string ReleaseEvent() {
  return "Kestrix.Test.Release." + Tag();
}
// The tag keeps two runs of this program at the same time from competing for one lock.
std::string ChildLockName() {
  return "C:\\Kestrix\\child-lock-" + Tag() + ".txt";
}

std::string OwnExePath() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

// Without a separator find_last_of answers npos, and npos + 1 wraps to 0, so the whole string
// comes back.
std::string BaseName(const std::string& path) {
  return path.substr(path.find_last_of("\\/") + 1);
}

bool SameText(const std::string& a, const std::string& b) {
  return _stricmp(a.c_str(), b.c_str()) == 0;
}

// A child is this program running one disabled case; it learns our events through its
// inherited environment.
class Child {
 public:
  // Both events exist before the process starts, so the child can open them however early it runs.
  // They are manual-reset and start unsignalled: once set they stay set, and a signal sent before
  // the other side waits is not lost. The variable must also be set before the start, as a child
  // gets its environment at creation.
  Child(Win32Desktop& desktop, const std::string& testCase, const std::string& folder = "")
      : ready_(::CreateEventA(nullptr, TRUE, FALSE, ReadyEvent().c_str())),
        release_(::CreateEventA(nullptr, TRUE, FALSE, ReleaseEvent().c_str())) {
    ::SetEnvironmentVariableA("KESTRIX_CHILD_TAG", Tag().c_str());
    // The path is quoted because it may hold spaces. The case carries the DISABLED_ prefix so that
    // an ordinary run skips it, hence the flag that enables it here; the filter keeps the child
    // from running the other tests and starting children of its own.
    started = desktop.StartProcess(
        "\"" + OwnExePath() +
            "\" --gtest_also_run_disabled_tests --gtest_filter=Win32Child.DISABLED_" + testCase,
        folder, SW_HIDE);
    // SYNCHRONIZE is for the wait and PROCESS_QUERY_INFORMATION for the exit code. After a failed
    // start process_ stays empty, and the waits below are skipped.
    if (started.started)
      process_ =
          UniqueHandle(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, started.pid));
  }
  // Releases the child even when an ASSERT left the test early, then waits for its end: the next
  // Child of this process uses the same event and lock names, and a leftover child would disturb
  // it. Setting an event that is already set changes nothing.
  ~Child() {
    ::SetEvent(release_.get());
    if (process_) ::WaitForSingleObject(process_.get(), kChildTimeoutMs);
  }
  // A child that dies before signalling is noticed only when the timeout has run out.
  bool WaitReady() { return ::WaitForSingleObject(ready_.get(), kChildTimeoutMs) == WAIT_OBJECT_0; }
  // Lets the child end and answers its exit code (0: its case passed).
  DWORD Finish() {
    ::SetEvent(release_.get());
    return WaitExit();
  }
  // Waits without releasing the child, for tests that end it by other means.
  DWORD WaitExit() {
    // Stays the answer when the child never started or is still running at the timeout, so a
    // comparison with 0 or 7 fails.
    DWORD code = 0xDEAD;
    if (process_ && ::WaitForSingleObject(process_.get(), kChildTimeoutMs) == WAIT_OBJECT_0) {
      ::GetExitCodeProcess(process_.get(), &code);
    }
    return code;
  }

  platform::StartedProcess started;

 private:
  UniqueHandle ready_, release_, process_;
};

// The parent's own handle of its release event, for a test that lets a child go early.
UniqueHandle OpenedReleaseEvent() {
  // The right to modify is all SetEvent needs. The event is found by name, so a Child must be
  // alive to keep it in existence.
  return UniqueHandle(::OpenEventA(EVENT_MODIFY_STATE, FALSE, ReleaseEvent().c_str()));
}

// In the child: tell the parent we are ready, then wait until it lets us go.
void SignalReadyAndWait() {
  // Opened, not created: started by hand without a parent, the case finds no events and fails at
  // once instead of waiting.
  UniqueHandle ready(::OpenEventA(EVENT_MODIFY_STATE, FALSE, ReadyEvent().c_str()));
  UniqueHandle release(::OpenEventA(SYNCHRONIZE, FALSE, ReleaseEvent().c_str()));
  // ASSERT_TRUE leaves just this function, but the recorded failure still makes the child's exit
  // code nonzero.
  ASSERT_TRUE(ready && release);
  ::SetEvent(ready.get());
  ::WaitForSingleObject(release.get(), kChildTimeoutMs);
}

TEST(Win32Child, DISABLED_HoldsTheLock) {
  Win32Desktop desktop;
  // Held until the end of the case, thus through the whole wait below; the parent can count on it
  // from the ready signal until the release.
  auto lock = desktop.TryLockNamed(ChildLockName());
  ASSERT_NE(lock, nullptr);
  SignalReadyAndWait();
}

TEST(Win32Child, DISABLED_RunsInTheFolderGiven) {
  char folder[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, folder);
  // The system may spell the folder with other capitals. A mismatch doesn't stop the case: it
  // still signals, and the parent learns of it from the exit code.
  EXPECT_TRUE(SameText(folder, "C:\\windows")) << folder;
  SignalReadyAndWait();
}

// What the game window of a child received, where the parent reads it with ReadMemory; the
// parent finds it through a window property and writes the marker with WriteMemory.
constexpr char kGameClass[] = "Ultima Online";
constexpr char kSharedProperty[] = "Kestrix.Test.Shared";
constexpr UINT kQuitMessage = WM_APP + 2;
// CopyReceived lists the messages in this order, whatever order they arrived in. The parent's
// expected list follows it.
constexpr UINT kWatched[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_CHAR};

// The parent copies this record as raw bytes and finds the marker by its offset, which works
// because both sides are the same program with the same layout.
struct SharedRecord {
  int32_t count = 0;
  testing::Received received[8] = {};
  char marker[16] = "Welcome";
};

// Rebuilds the record from the start on each call instead of appending. Messages beyond the
// array's eight places are dropped: ten received give a count of 8.
void CopyReceived(const testing::TestWindow& window, SharedRecord& shared) {
  std::vector<testing::Received> all;
  for (UINT message : kWatched) {
    for (const auto& r : window.ReceivedOf(message)) all.push_back(r);
  }
  int32_t n = std::min<int32_t>(static_cast<int32_t>(all.size()), 8);
  std::copy(all.begin(), all.begin() + n, shared.received);
  shared.count = n;
}

TEST(Win32Child, DISABLED_ServesAGameWindow) {
  // Static, so its address holds for the life of the process; the window property carries that
  // address to the parent.
  static SharedRecord shared;
  // Away from the other tests' windows, and above them: the parent may capture it from
  // the screen.
  testing::TestWindow window(kGameClass, "Ultima Online - Kestrix", 800, 600, 400, 300);
  ::SetWindowPos(window.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetPropA(window.hwnd(), kSharedProperty, &shared);
  // Signalled only now that the window and its property exist, so the parent can look for both
  // right after WaitReady.
  UniqueHandle ready(::OpenEventA(EVENT_MODIFY_STATE, FALSE, ReadyEvent().c_str()));
  ASSERT_TRUE(ready);
  ::SetEvent(ready.get());
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
  // 32 ms.
  DWORD start = ::GetTickCount();
  bool quit = false;
  while (!quit && ::GetTickCount() - start < kChildTimeoutMs) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG msg;
    // The queue is emptied on each pass, since the wait above wakes for new input and not for
    // messages already seen. TranslateMessage is left out on purpose: it would turn the posted key
    // press into a second WM_CHAR, and the parent, which expects exactly four messages, would see
    // five.
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == kQuitMessage) quit = true;
      ::DispatchMessageA(&msg);
    }
    CopyReceived(window, shared);
  }
  EXPECT_TRUE(quit);
  // The parent writes the marker before it posts the quit message, so the new text is in place
  // once the loop has ended that way.
  EXPECT_STREQ(shared.marker, "Written");
}

class Win32Processes : public ::testing::Test {
 protected:
  Win32Desktop desktop;
};

TEST_F(Win32Processes, ReadsAndWritesItsOwnMemoryWithTheRightsAsked) {
  static char target[16] = "Welcome";
  const auto address = reinterpret_cast<uintptr_t>(target);
  auto process = desktop.OpenProcess(
      access::kVmRead | access::kVmWrite | access::kVmOperation | access::kQueryInformation,
      ::GetCurrentProcessId());
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(process->ProcessId(), ::GetCurrentProcessId());

  // Zero-filled and one byte longer than the read, so the seven letters end in a null.
  char read[8] = {};
  size_t done = 0;
  ASSERT_TRUE(desktop.ReadMemory(process, address, read, 7, &done));
  EXPECT_EQ(done, 7u);
  EXPECT_STREQ(read, "Welcome");
  // Offset 3 replaces "com": "Wel" + "ABC" + "e".
  ASSERT_TRUE(desktop.WriteMemory(process, address + 3, "ABC", 3, &done));
  EXPECT_EQ(done, 3u);
  EXPECT_STREQ(target, "WelABCe");

  // Nothing is mapped at the first page.
  EXPECT_FALSE(desktop.ReadMemory(process, 16, read, 4, &done));
  // A failed read also resets the count, which was 3 from the write before.
  EXPECT_EQ(done, 0u);
  EXPECT_FALSE(desktop.ReadMemory(nullptr, address, read, 4, &done));
  if constexpr (sizeof(void*) == 4) {
    // Cut to a 32-bit pointer this address would be the target's: it is refused.
    const uint64_t above4Gb = address + (uint64_t{1} << 32);
    EXPECT_FALSE(desktop.ReadMemory(process, above4Gb, read, 4, &done));
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(desktop.WriteMemory(process, above4Gb, "XYZ", 3, &done));
    EXPECT_STREQ(target, "WelABCe");
  }
  EXPECT_EQ(desktop.ProcessBits(process), static_cast<int>(sizeof(void*) * 8));
}

TEST_F(Win32Processes, RightsNotAskedForAreRefused) {
  static char target[4] = "abc";
  auto process = desktop.OpenProcess(access::kQueryInformation, ::GetCurrentProcessId());
  ASSERT_NE(process, nullptr);
  char read[4] = {};
  // The byte count is optional; null is passed here.
  EXPECT_FALSE(desktop.ReadMemory(process, reinterpret_cast<uintptr_t>(target), read, 3, nullptr));
  EXPECT_FALSE(
      desktop.WriteMemory(process, reinterpret_cast<uintptr_t>(target), "xyz", 3, nullptr));
  EXPECT_STREQ(target, "abc");
}

TEST_F(Win32Processes, ModulesAndProcessesIncludeThisProgram) {
  auto process =
      desktop.OpenProcess(access::kQueryInformation | access::kVmRead, ::GetCurrentProcessId());
  std::vector<platform::ModuleInfo> modules = desktop.Modules(process);
  const std::string exe = BaseName(OwnExePath());
  auto own =
      std::find_if(modules.begin(), modules.end(), [&](auto& m) { return SameText(m.name, exe); });
  ASSERT_NE(own, modules.end()) << exe;
  // A module handle is the address at which the module is loaded.
  EXPECT_EQ(own->base, reinterpret_cast<uintptr_t>(::GetModuleHandleA(nullptr)));
  EXPECT_GT(own->size, 0u);
  EXPECT_TRUE(std::any_of(modules.begin(), modules.end(),
                          [](auto& m) { return SameText(m.name, "kernel32.dll"); }));

  std::vector<platform::ProcessInfo> processes = desktop.Processes();
  EXPECT_TRUE(std::any_of(processes.begin(), processes.end(), [&](auto& p) {
    return p.pid == ::GetCurrentProcessId() && SameText(p.exeName, exe);
  }));
  EXPECT_TRUE(desktop.Modules(nullptr).empty());
  EXPECT_EQ(desktop.WaitForInputIdle(nullptr, 0), platform::kWaitFailed);
}

TEST_F(Win32Processes, SetsTheCallingThreadsPriority) {
  // Run in a thread of its own so that the test runner's priority stays as it was. The join comes
  // before desktop, captured by reference, goes away.
  std::thread([&] {
    EXPECT_TRUE(desktop.SetThreadPriority(platform::priority::kHighest));
    EXPECT_EQ(::GetThreadPriority(::GetCurrentThread()), THREAD_PRIORITY_HIGHEST);
    EXPECT_TRUE(desktop.SetThreadPriority(platform::priority::kLowest));
    EXPECT_EQ(::GetThreadPriority(::GetCurrentThread()), THREAD_PRIORITY_LOWEST);
    EXPECT_FALSE(desktop.SetThreadPriority(99));
  }).join();
}

TEST_F(Win32Processes, StartsAChildInTheFolderGiven) {
  Child child(desktop, "RunsInTheFolderGiven", "C:\\windows");
  ASSERT_TRUE(child.started.started) << child.started.errorCode;
  EXPECT_NE(child.started.pid, ::GetCurrentProcessId());
  ASSERT_TRUE(child.WaitReady());
  EXPECT_EQ(child.Finish(), 0u);
}

TEST_F(Win32Processes, AProgramThatIsNotThereIsNotStarted) {
  platform::StartedProcess started =
      desktop.StartProcess("C:\\no-such-folder\\none.exe", "", SW_SHOW);
  EXPECT_FALSE(started.started);
  EXPECT_NE(started.errorCode, 0u);
  // The program exists this time, so the error must come from the folder.
  started = desktop.StartProcess("\"" + OwnExePath() + "\"", "C:\\no-such-folder", SW_SHOW);
  EXPECT_FALSE(started.started);
  EXPECT_EQ(started.errorCode, static_cast<uint32_t>(ERROR_DIRECTORY));
}

TEST_F(Win32Processes, NamedLockIsHeldAcrossProcessesUntilItsHolderEnds) {
  Child child(desktop, "HoldsTheLock");
  ASSERT_TRUE(child.started.started);
  ASSERT_TRUE(child.WaitReady());
  EXPECT_EQ(desktop.TryLockNamed(ChildLockName()), nullptr);
  EXPECT_EQ(child.Finish(), 0u);
  // Finish has waited for the child's end, so there is no race with the release of its lock.
  EXPECT_NE(desktop.TryLockNamed(ChildLockName()), nullptr);
}

// A started program's end is seen with its exit code, also when it ended before the wait
// began, and as often as it is asked; a process this desktop did not start is not waited
// for.
TEST_F(Win32Processes, TheEndOfAStartedProgramIsWaitedForWithItsExitCode) {
  char system[MAX_PATH] = {};
  ::GetSystemDirectoryA(system, MAX_PATH);
  // An exit code of 7 can't be mistaken for the initial 0 of code.
  platform::StartedProcess quick =
      desktop.StartProcess(std::string(system) + "\\cmd.exe /c exit 7", "", SW_HIDE);
  ASSERT_TRUE(quick.started) << quick.errorCode;
  uint32_t code = 0;
  EXPECT_EQ(desktop.WaitForProcessEnd(quick.pid, kChildTimeoutMs, code), platform::kWaitIdle);
  EXPECT_EQ(code, 7u);
  // With a timeout of 0 the answer has to come from an end already past.
  EXPECT_EQ(desktop.WaitForProcessEnd(quick.pid, 0, code), platform::kWaitIdle);
  EXPECT_EQ(code, 7u);

  Child child(desktop, "HoldsTheLock");
  ASSERT_TRUE(child.started.started);
  ASSERT_TRUE(child.WaitReady());
  // The child has signalled and now waits for its release, so it is surely still running.
  EXPECT_EQ(desktop.WaitForProcessEnd(child.started.pid, 0, code), platform::kWaitTimeout);
  ::SetEvent(OpenedReleaseEvent().get());
  EXPECT_EQ(desktop.WaitForProcessEnd(child.started.pid, kChildTimeoutMs, code),
            platform::kWaitIdle);
  EXPECT_EQ(code, 0u);

  EXPECT_EQ(desktop.WaitForProcessEnd(::GetCurrentProcessId(), 0, code), platform::kWaitFailed);
  // On failure code is overwritten too: it held 0 from the child before.
  EXPECT_EQ(code, 6u);
  EXPECT_EQ(desktop.CurrentProcessId(), ::GetCurrentProcessId());
}

TEST_F(Win32Processes, ATerminatedHolderLeavesTheLockFree) {
  Child child(desktop, "HoldsTheLock");
  ASSERT_TRUE(child.started.started);
  ASSERT_TRUE(child.WaitReady());
  auto process = desktop.OpenProcess(access::kTerminate | access::kSynchronize, child.started.pid);
  ASSERT_NE(process, nullptr);
  ASSERT_TRUE(desktop.TerminateProcess(process, 7));
  // WaitExit, not Finish: the child was never released, and 7 shows that it was the termination
  // that ended it.
  EXPECT_EQ(child.WaitExit(), 7u);
  EXPECT_NE(desktop.TryLockNamed(ChildLockName()), nullptr);
  EXPECT_FALSE(desktop.TerminateProcess(nullptr, 0));
}

// The + 1 keeps the separator: "C:\build\tests.exe" gives "C:\build\kestrix_win32_idle_child.exe".
std::string IdleChildPath() {
  std::string own = OwnExePath();
  return own.substr(0, own.find_last_of("\\/") + 1) + "kestrix_win32_idle_child.exe";
}

// A windowed program is idle once it waits for messages, busy before.
TEST_F(Win32Processes, WaitForInputIdleSeesAWindowedChildBusyThenIdle) {
  // This child gets its event name as an argument, not through the environment tag.
  const std::string go = "Kestrix.Test.Go." + std::to_string(::GetCurrentProcessId());
  UniqueHandle goEvent(::CreateEventA(nullptr, TRUE, FALSE, go.c_str()));
  platform::StartedProcess started =
      desktop.StartProcess("\"" + IdleChildPath() + "\" " + go, "", SW_SHOW);
  ASSERT_TRUE(started.started) << started.errorCode;
  auto process = desktop.OpenProcess(
      access::kQueryInformation | access::kSynchronize | access::kTerminate, started.pid);
  ASSERT_NE(process, nullptr);
  // The event is not set yet, so the child must still count as busy after 100 ms.
  EXPECT_EQ(desktop.WaitForInputIdle(process, 100), platform::kWaitTimeout);
  ::SetEvent(goEvent.get());
  EXPECT_EQ(desktop.WaitForInputIdle(process, kChildTimeoutMs), platform::kWaitIdle);
  EXPECT_TRUE(desktop.TerminateProcess(process, 0));
}

// The game client's case: a window of class "Ultima Online" in another process, clicked and
// typed into by posted messages, captured, and its process's memory read and written.
TEST_F(Win32Processes, AGameWindowInAnotherProcess) {
  Child child(desktop, "ServesAGameWindow");
  ASSERT_TRUE(child.started.started);
  ASSERT_TRUE(child.WaitReady());
  platform::Hwnd game = desktop.FindWindow(std::string(kGameClass), std::nullopt);
  ASSERT_NE(game, 0u);
  EXPECT_EQ(desktop.WindowText(game), "Ultima Online - Kestrix");
  const uint32_t pid = desktop.WindowProcessId(game);
  EXPECT_EQ(pid, child.started.pid);
  auto process = desktop.OpenProcess(
      access::kVmRead | access::kVmWrite | access::kVmOperation | access::kQueryInformation, pid);
  ASSERT_NE(process, nullptr);

  // Mouse messages pack the place into one number, y in the high word and x in the low: here x 40,
  // y 30.
  const int64_t point = 30 * 65536 + 40;
  desktop.PostMessage(game, platform::wm::kLButtonDown, 1, point);
  desktop.PostMessage2(game, platform::wm::kLButtonUp, 0, point);
  desktop.PostMessage(game, platform::wm::kKeyDown, 0x48, 0x00230001);
  desktop.PostMessage(game, platform::wm::kChar, 'h', 0x00230001);

  // An address in the child's memory, meaningless as a pointer here; it is good only for
  // ReadMemory and WriteMemory on that process.
  const auto address = reinterpret_cast<uintptr_t>(::GetPropA(ToHwnd(game), kSharedProperty));
  ASSERT_NE(address, 0u);
  SharedRecord seen;
  auto readRecord = [&] {
    return desktop.ReadMemory(process, address, &seen, sizeof seen, nullptr);
  };
  // Posting returns before the child has handled anything, so the record is read again and again
  // until all four messages are in it.
  EXPECT_TRUE(testing::PumpUntil([&] { return readRecord() && seen.count == 4; }));
  using testing::Received;
  std::vector<Received> received(seen.received, seen.received + seen.count);
  EXPECT_EQ(received, (std::vector<Received>{{WM_LBUTTONDOWN, 1, point},
                                             {WM_LBUTTONUP, 0, point},
                                             {WM_KEYDOWN, 0x48, 0x00230001},
                                             {WM_CHAR, 'h', 0x00230001}}));
  EXPECT_STREQ(seen.marker, "Welcome");

  // Under Wine a window of another process is copied from the screen, where it appears
  // once the X server has drawn it.
  platform::Image image;
  EXPECT_TRUE(testing::PumpUntil([&] {
    return desktop.CaptureWindow(game, {0, 0, 20, 20}, image) &&
           image.At(1, 1) == platform::ColorToBgra(testing::kFillColor);
  }));
  ASSERT_EQ(image.width, 20);
  EXPECT_EQ(image.At(6, 6), platform::ColorToBgra(testing::kBoxColor));

  std::vector<platform::ModuleInfo> modules = desktop.Modules(process);
  const std::string exe = BaseName(OwnExePath());
  EXPECT_TRUE(
      std::any_of(modules.begin(), modules.end(), [&](auto& m) { return SameText(m.name, exe); }));
  EXPECT_EQ(desktop.ProcessBits(process), static_cast<int>(sizeof(void*) * 8));

  // Eight bytes with the closing null, which is written too; the marker has room for 16.
  const char written[] = "Written";
  ASSERT_TRUE(desktop.WriteMemory(process, address + offsetof(SharedRecord, marker), written,
                                  sizeof written, nullptr));
  // Must follow the write: the child checks its marker as soon as it has left its loop. Its exit
  // code of 0 then confirms both the quit and the new text.
  desktop.PostMessage(game, kQuitMessage, 0, 0);
  EXPECT_EQ(child.WaitExit(), 0u);
}

}  // namespace
}  // namespace kestrix::win32

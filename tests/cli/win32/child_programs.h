#pragma once
// The programs the kestrix-run.exe tests start: kestrix-run.exe itself, its standard
// output and error read through pipes while it runs, and the stand-in game client
// (game_window.exe), whose record of received messages is read from its memory. Every wait
// has a deadline, so a program that hangs fails its test instead of hanging it.
#include "platform/win32/win32_api.h"
//
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game_window.h"
#include "platform/win32/scoped_handles.h"

namespace kestrix::win32::runtest {

namespace gw = gamewindow;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

inline constexpr auto kDeadline = std::chrono::seconds(60);

// Polls until done() holds or the deadline passes; answers done() at the end.
inline bool Eventually(const std::function<bool()>& done,
                       steady_clock::duration limit = kDeadline) {
  const auto end = steady_clock::now() + limit;
  while (!done()) {
    if (steady_clock::now() > end) return done();
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

// A path CMake gave in the build machine's form, as this system names it (a drive letter
// under Wine), so that a child started in another folder finds it too.
inline std::string FullPath(const std::string& path) {
  char full[MAX_PATH] = {};
  DWORD n = ::GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  return n > 0 && n < MAX_PATH ? std::string(full) : path;
}

// UTF-8 text as the wide characters the system's W calls take.
inline std::wstring Wide(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

inline std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

inline std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// Reads one end of a pipe into a text until the writer closes it.
class PipeReader {
 public:
  explicit PipeReader(UniqueHandle readEnd)
      : pipe_(std::move(readEnd)), thread_([this] { Read(); }) {}
  ~PipeReader() { Join(); }
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;

  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  std::string Text() const {
    std::lock_guard lock(mutex_);
    return WithoutCarriageReturns(text_);
  }

 private:
  void Read() {
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(pipe_.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
      std::lock_guard lock(mutex_);
      text_.append(buffer, got);
    }
  }
  UniqueHandle pipe_;
  mutable std::mutex mutex_;
  std::string text_;
  std::thread thread_;
};

struct Pipe {
  UniqueHandle read, write;
};

// A pipe whose write end a child inherits.
inline Pipe InheritablePipe() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE r = nullptr, w = nullptr;
  if (!::CreatePipe(&r, &w, &inherit, 0)) return {};
  ::SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
  return {UniqueHandle(r), UniqueHandle(w)};
}

inline DWORD DeadlineMs() {
  return static_cast<DWORD>(std::chrono::duration_cast<milliseconds>(kDeadline).count());
}

// One run of kestrix-run.exe in a folder, started at once; its standard output and error
// are read while it runs. Arguments and folder are UTF-8: the wide command line carries
// names that the ANSI code page cannot.
class KestrixRun {
 public:
  KestrixRun(const std::vector<std::string>& args, const std::string& folder = "") {
    std::string command = Quoted(FullPath(KESTRIX_RUN_EXE));
    for (const std::string& a : args) command += " " + Quoted(a);
    std::wstring wideCommand = Wide(command), wideFolder = Wide(folder);
    Pipe out = InheritablePipe(), err = InheritablePipe();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out.write.get();
    startup.hStdError = err.write.get();
    PROCESS_INFORMATION info{};
    if (::CreateProcessW(nullptr, wideCommand.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                         nullptr, folder.empty() ? nullptr : wideFolder.c_str(), &startup, &info)) {
      process_ = UniqueHandle(info.hProcess);
      ::CloseHandle(info.hThread);
    }
    // Our copies of the write ends go, so that the readers see the end when the child ends.
    out.write = UniqueHandle();
    err.write = UniqueHandle();
    out_ = std::make_unique<PipeReader>(std::move(out.read));
    err_ = std::make_unique<PipeReader>(std::move(err.read));
  }
  ~KestrixRun() {
    if (Running()) ::TerminateProcess(process_.get(), 99);
  }
  KestrixRun(const KestrixRun&) = delete;
  KestrixRun& operator=(const KestrixRun&) = delete;

  bool Started() const { return static_cast<bool>(process_); }
  bool Running() const {
    return process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
  }
  std::string Out() const { return out_->Text(); }
  std::string Err() const { return err_->Text(); }

  // The exit code once the run ended and its output is all read; -1 when it did not end
  // within the deadline (it is then ended).
  int Wait() {
    if (!process_) return -1;
    if (::WaitForSingleObject(process_.get(), DeadlineMs()) != WAIT_OBJECT_0) {
      ::TerminateProcess(process_.get(), 99);
      ::WaitForSingleObject(process_.get(), DeadlineMs());
      return -1;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process_.get(), &code);
    out_->Join();
    err_->Join();
    return static_cast<int>(code);
  }

 private:
  UniqueHandle process_;
  std::unique_ptr<PipeReader> out_, err_;
};

// ---------------------------------------------------------------------------------------
// The game client's window in a process of its own.

class GameWindowProcess {
 public:
  GameWindowProcess() {
    std::string command = Quoted(FullPath(KESTRIX_GAME_WINDOW_EXE)) + " 120";
    // No standard handles: under Wine the program would otherwise get this one's, and
    // CTest's output pipe would stay open for as long as the window lives.
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info))
      return;
    process_ = UniqueHandle(info.hProcess);
    ::CloseHandle(info.hThread);
    pid_ = info.dwProcessId;
  }
  // Asked to end; ended from outside only when it does not.
  ~GameWindowProcess() {
    if (!process_) return;
    if (hwnd_) ::PostMessageA(hwnd_, gw::kQuitMessage, 0, 0);
    if (::WaitForSingleObject(process_.get(), DeadlineMs()) != WAIT_OBJECT_0)
      ::TerminateProcess(process_.get(), 99);
  }
  GameWindowProcess(const GameWindowProcess&) = delete;
  GameWindowProcess& operator=(const GameWindowProcess&) = delete;

  // Waits for its window, painted on the screen, and for the address of its record.
  bool WaitReady() {
    if (!process_) return false;
    if (!Eventually([&] { return (hwnd_ = OwnWindow()) != nullptr; })) return false;
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutA(hwnd_, gw::kRecordAddressMessage, 0, 0, SMTO_ABORTIFHUNG,
                               DeadlineMs(), &answer))
      return false;
    record_ = static_cast<uintptr_t>(answer);
    memory_ = UniqueHandle(::OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_INFORMATION, FALSE, pid_));
    return memory_ && Eventually([&] { return ScreenShowsTheStrip(); });
  }

  HWND hwnd() const { return hwnd_; }
  DWORD Pid() const { return pid_; }
  uintptr_t RecordAddress() const { return record_; }
  uintptr_t TextAddress() const { return record_ + offsetof(gw::Record, text); }

  gw::Record Record() const {
    gw::Record record{};
    SIZE_T done = 0;
    if (!::ReadProcessMemory(memory_.get(), reinterpret_cast<LPCVOID>(record_), &record,
                             sizeof record, &done) ||
        done != sizeof record)
      ADD_FAILURE() << "the game window's record cannot be read";
    return record;
  }
  std::vector<gw::Entry> Entries() const {
    gw::Record record = Record();
    return {record.entries, record.entries + std::min(record.count, gw::kMaxEntries)};
  }

  // Waits for the program's own end after a quit message; its exit code, or -1.
  int Quit() {
    ::PostMessageA(hwnd_, gw::kQuitMessage, 0, 0);
    return WaitExit();
  }
  int WaitExit() {
    if (::WaitForSingleObject(process_.get(), DeadlineMs()) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    ::GetExitCodeProcess(process_.get(), &code);
    process_ = UniqueHandle();
    return static_cast<int>(code);
  }

 private:
  // The program's window, not another of the same class and title.
  HWND OwnWindow() const {
    for (HWND h = ::FindWindowExA(nullptr, nullptr, gw::kClass, gw::kTitle); h;
         h = ::FindWindowExA(nullptr, h, gw::kClass, gw::kTitle)) {
      DWORD pid = 0;
      ::GetWindowThreadProcessId(h, &pid);
      if (pid == pid_) return h;
    }
    return nullptr;
  }

  // The X server draws a new window a moment after it is shown.
  bool ScreenShowsTheStrip() const {
    POINT strip{gw::kStripX, gw::kStripY};
    if (!::ClientToScreen(hwnd_, &strip)) return false;
    WindowDc screen(nullptr);
    return ::GetPixel(screen.get(), strip.x, strip.y) == gw::kStripColor &&
           ::GetPixel(screen.get(), strip.x - 1, strip.y) == gw::kFillColor;
  }

  UniqueHandle process_, memory_;
  DWORD pid_ = 0;
  HWND hwnd_ = nullptr;
  uintptr_t record_ = 0;
};

}  // namespace kestrix::win32::runtest

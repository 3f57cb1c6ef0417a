// kestrix.exe started as a user starts it: from a copy of its laid-out folder (the Qt
// DLLs, plug-ins and runtime beside it), with a script loaded into tab 0 by /s and run
// by /r0. The script calls a plug-in in the folder's "Plugins" and saves what it answered
// to a file; the test sees that file, then photographs the main window while the script
// still runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "child_programs.h"
#include "platform/win32/win32_desktop.h"
#include "window/image_writers.h"

namespace kestrix::win32::runtest {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The largest visible top-level window of the process: its main window.
struct WindowSearch {
  DWORD pid;
  HWND best = nullptr;
  long bestArea = 0;
};

BOOL CALLBACK ConsiderWindow(HWND hwnd, LPARAM data) {
  auto& s = *reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(hwnd, &owner);
  RECT r{};
  if (owner != s.pid || !::IsWindowVisible(hwnd) || !::GetWindowRect(hwnd, &r)) return TRUE;
  long area = static_cast<long>(r.right - r.left) * (r.bottom - r.top);
  if (area > s.bestArea) {
    s.best = hwnd;
    s.bestArea = area;
  }
  return TRUE;
}

HWND MainWindowOf(DWORD pid) {
  WindowSearch search{pid};
  ::EnumWindows(ConsiderWindow, reinterpret_cast<LPARAM>(&search));
  return search.best;
}

// The program's folder, copied into a fresh temporary one, so that its settings file and
// scripts stay there.
class ProgramFolder {
 public:
  ProgramFolder() {
    path_ =
        fs::temp_directory_path() / ("kestrix-program-" + std::to_string(::GetCurrentProcessId()));
    fs::remove_all(path_);
    fs::copy(FullPath(KESTRIX_PROGRAM_DIR), path_, fs::copy_options::recursive);
  }
  ~ProgramFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// kestrix.exe with its parameters, without standard handles (under Wine it would otherwise
// hold the test's own), ended from outside at the end.
class Program {
 public:
  Program(const fs::path& exe, const std::string& parameters) {
    std::wstring command = L"\"" + exe.wstring() + L"\" " + Wide(parameters);
    std::wstring folder = exe.parent_path().wstring();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &info))
      return;
    process_ = UniqueHandle(info.hProcess);
    ::CloseHandle(info.hThread);
    pid_ = info.dwProcessId;
  }
  ~Program() {
    if (!process_) return;
    ::TerminateProcess(process_.get(), 0);
    ::WaitForSingleObject(process_.get(), DeadlineMs());
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return static_cast<bool>(process_); }
  bool Running() const {
    return process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
  }
  DWORD Pid() const { return pid_; }

 private:
  UniqueHandle process_;
  DWORD pid_ = 0;
};

TEST(KestrixProgram, RunsAScriptOfTabZeroThatCallsAPlugInAndShowsItsWindow) {
  ProgramFolder folder;
  const fs::path exe = folder.Path() / "kestrix.exe";
  ASSERT_TRUE(fs::exists(exe));
  fs::create_directories(folder.Path() / "Plugins");
  fs::copy_file(FullPath(KESTRIX_TEST_PLUGIN), folder.Path() / "Plugins" / "tools.dll");
  const fs::path script = folder.Path() / "Scripts" / "wine.txt";
  fs::create_directories(script.parent_path());
  // The result first, then a loop, so that the window is photographed while it runs.
  std::ofstream(script, std::ios::binary) << "set %r [1 1] tools.hello (wine)\r\n"
                                             "save_array %r result.txt\r\n"
                                             ":loop\r\n"
                                             "wait 50\r\n"
                                             "goto loop\r\n";
  const fs::path result = folder.Path() / "Scripts" / "result.txt";
  // A portable settings file that has seen a version far ahead, so that the About box of a
  // new version's first start stays closed and the picture shows the window itself.
  std::ofstream(folder.Path() / "kestrix.ini", std::ios::binary) << "[Kestrix]\r\nFl=999999\r\n";

  Program program(exe, "/s" + script.string() + " /r0");
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(Eventually([&] { return fs::exists(result) || !program.Running(); }))
      << "the script wrote nothing";
  ASSERT_TRUE(program.Running()) << "kestrix.exe ended";
  // The plug-in's answer for its parameter and the length of the original one.
  EXPECT_TRUE(Eventually([&] { return ReadAll(result) == "hello[wine|4]\t\r\n"; }))
      << ReadAll(result);

  HWND main = nullptr;
  ASSERT_TRUE(Eventually([&] { return (main = MainWindowOf(program.Pid())) != nullptr; }));
  Win32Desktop desktop;
  RECT r{};
  ASSERT_TRUE(::GetWindowRect(main, &r));
  const platform::Rect area{r.left, r.top, r.right, r.bottom};
  ASSERT_GT(area.Width(), 200);
  ASSERT_GT(area.Height(), 100);
  // Painted: the window shows widgets and text, not one flat colour.
  platform::Image shot;
  ASSERT_TRUE(Eventually([&] {
    if (!desktop.CaptureScreen(area, shot)) return false;
    std::set<uint32_t> colours(shot.pixels.begin(), shot.pixels.end());
    return colours.size() > 8;
  }));
  const fs::path file = fs::path(FullPath(KESTRIX_SHOT_DIR)) / "kestrix-main-window-wine.bmp";
  EXPECT_EQ(window::WriteImageFile(file, shot, window::ImageFormat::Bmp, 0),
            window::WriteResult::Written);
  EXPECT_TRUE(program.Running()) << "the script's loop ended the program";
}

}  // namespace
}  // namespace kestrix::win32::runtest

// The desktop against programs no one here wrote: the system's notepad and regedit (Wine's
// own under Wine). Each check compares what the program holds or shows with what the
// desktop was asked to do.
#include "platform/win32/win32_api.h"
//
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/win32_desktop.h"
#include "test_window.h"

namespace kestrix::win32 {
namespace {

using platform::Hwnd;
using platform::Image;
using platform::Rect;
using testing::PumpUntil;
using testing::TestWindow;

constexpr DWORD kDeadlineMs = 30000;  // a program's start on a loaded machine

// A program of the system, ended when the object goes; window() is its first shown
// top-level window.
class SystemProgram {
 public:
  explicit SystemProgram(const char* commandLine) {
    std::string line = commandLine;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &process_)) {
      ::CloseHandle(process_.hThread);
    } else {
      process_ = {};
    }
  }
  ~SystemProgram() {
    if (!process_.hProcess) return;
    ::TerminateProcess(process_.hProcess, 0);
    ::WaitForSingleObject(process_.hProcess, 10000);
    ::CloseHandle(process_.hProcess);
  }
  SystemProgram(const SystemProgram&) = delete;
  SystemProgram& operator=(const SystemProgram&) = delete;

  bool started() const { return process_.hProcess != nullptr; }
  HWND window() const {
    Search search{process_.dwProcessId, nullptr};
    ::EnumWindows(&TakeShownWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

 private:
  struct Search {
    DWORD pid;
    HWND found;
  };
  // The first shown, unowned top-level window of the process.
  static BOOL CALLBACK TakeShownWindow(HWND hwnd, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search->pid || !::IsWindowVisible(hwnd) || ::GetWindow(hwnd, GW_OWNER)) return TRUE;
    search->found = hwnd;
    return FALSE;
  }

  PROCESS_INFORMATION process_{};
};

// Starts the program and waits for its window; null when it does not come.
HWND WindowOf(const SystemProgram& program) {
  HWND window = nullptr;
  PumpUntil([&] { return (window = program.window()) != nullptr; }, kDeadlineMs);
  return window;
}

class Win32Programs : public ::testing::Test {
 protected:
  Win32Desktop desktop;
};

// Characters posted to notepad's edit control are typed there, and the control's text
// reads back through the desktop, as getwindowtext of another program's control does.
// The control is the first child that getwindow finds, as the system finds it by class.
TEST_F(Win32Programs, NotepadTypesPostedTextAndItsEditControlGivesItBack) {
  SystemProgram notepad("notepad.exe");
  if (!notepad.started()) GTEST_SKIP() << "notepad.exe is not there";
  HWND main = WindowOf(notepad);
  ASSERT_NE(main, nullptr) << "notepad shows no window";
  Hwnd edit = desktop.GetWindow(FromHwnd(main), platform::gw::kChild);
  ASSERT_NE(edit, 0u);
  EXPECT_EQ(ToHwnd(edit), ::FindWindowExA(main, nullptr, "Edit", nullptr));
  EXPECT_EQ(desktop.GetWindow(edit, platform::gw::kOwner), 0u);
  Hwnd first = desktop.GetWindow(FromHwnd(main), platform::gw::kHwndFirst);
  EXPECT_EQ(ToHwnd(first), ::GetTopWindow(nullptr));
  EXPECT_EQ(desktop.GetWindow(first, platform::gw::kHwndNext),
            FromHwnd(::GetWindow(ToHwnd(first), GW_HWNDNEXT)));

  const std::string text = "Kestrix 42";
  for (char c : text) {
    ASSERT_TRUE(desktop.PostMessage(edit, WM_CHAR, static_cast<unsigned char>(c), 1));
  }
  EXPECT_TRUE(PumpUntil([&] { return desktop.WindowText(edit) == text; }, kDeadlineMs))
      << "the edit control reads \"" << desktop.WindowText(edit) << "\"";
  // What notepad holds, asked without the desktop.
  char held[64] = {};
  ::SendMessageA(ToHwnd(edit), WM_GETTEXT, sizeof held, reinterpret_cast<LPARAM>(held));
  EXPECT_EQ(std::string(held), text);
}

// A capture of another program's window that is partly covered: the window cannot print
// itself for another process under Wine, and the screen shows the cover there, so the
// capture gives the program's own colour or fails; it never hands out black.
TEST_F(Win32Programs, ACoveredNotepadIsReadWhereItShowsOrTheCaptureFails) {
  SystemProgram notepad("notepad.exe");
  if (!notepad.started()) GTEST_SKIP() << "notepad.exe is not there";
  HWND main = WindowOf(notepad);
  ASSERT_NE(main, nullptr) << "notepad shows no window";
  ASSERT_TRUE(desktop.SetWindowPos(FromHwnd(main), platform::swp::kTop, 100, 100, 400, 300, 0));
  Hwnd edit = FromHwnd(::FindWindowExA(main, nullptr, "Edit", nullptr));
  ASSERT_NE(edit, 0u);
  platform::Point point{20, 20};
  ASSERT_TRUE(desktop.ClientToScreen(edit, point));
  // Uncovered, the screen shows notepad's own colour there, and so does a capture.
  std::optional<uint32_t> shown;
  ASSERT_TRUE(PumpUntil(
      [&] {
        shown = desktop.ScreenPixel(point);
        return shown && *shown != 0;
      },
      kDeadlineMs));
  Image image;
  ASSERT_TRUE(desktop.CaptureWindow(edit, {0, 0, 40, 40}, image));
  EXPECT_EQ(image.At(20, 20), platform::ColorToBgra(*shown));
  Rect frame;
  ASSERT_TRUE(desktop.GetWindowRect(FromHwnd(main), frame));
  Image whole;
  ASSERT_TRUE(
      desktop.CaptureWindowFrame(FromHwnd(main), {0, 0, frame.Width(), frame.Height()}, whole));
  const uint32_t corner = whole.At(1, 1);  // the frame strip

  // A window of this program over the point and over notepad's corner, showing its fill.
  TestWindow cover(testing::TestClass(), "Kestrix cover", point.x - 40, point.y - 60, 200, 150);
  ::SetWindowPos(cover.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ASSERT_TRUE(
      PumpUntil([&] { return desktop.ScreenPixel(point) == testing::kFillColor; }, kDeadlineMs))
      << "the cover does not show";
  if (desktop.CaptureWindow(edit, {0, 0, 40, 40}, image)) {
    EXPECT_EQ(image.At(20, 20), platform::ColorToBgra(*shown)) << "a covered point read wrong";
  }
  // notepad's own window, whose client area the edit control fills.
  platform::Point inMain = point;
  ASSERT_TRUE(desktop.ScreenToClient(FromHwnd(main), inMain));
  if (desktop.CaptureWindow(FromHwnd(main), {inMain.x, inMain.y, inMain.x + 1, inMain.y + 1},
                            image)) {
    EXPECT_EQ(image.At(0, 0), platform::ColorToBgra(*shown)) << "a covered point read wrong";
  }
  if (desktop.CaptureWindowFrame(FromHwnd(main), {0, 0, frame.Width(), frame.Height()}, whole)) {
    EXPECT_EQ(whole.At(1, 1), corner) << "the frame strip read wrong";
  }

  cover.Destroy();
  EXPECT_TRUE(PumpUntil(
      [&] {
        return desktop.CaptureWindow(edit, {0, 0, 40, 40}, image) &&
               image.At(20, 20) == platform::ColorToBgra(*shown);
      },
      kDeadlineMs))
      << "uncovered again, the window is read again";
}

// regedit moved, sized and renamed: the system places and names it as asked.
TEST_F(Win32Programs, RegeditIsMovedAndRenamed) {
  SystemProgram regedit("regedit.exe");
  if (!regedit.started()) GTEST_SKIP() << "regedit.exe is not there";
  HWND main = WindowOf(regedit);
  ASSERT_NE(main, nullptr) << "regedit shows no window";
  ASSERT_TRUE(desktop.SetWindowPos(FromHwnd(main), platform::swp::kTop, 120, 130, 500, 400, 0));
  RECT placed{};
  EXPECT_TRUE(PumpUntil(
      [&] {
        return ::GetWindowRect(main, &placed) && placed.left == 120 && placed.top == 130 &&
               placed.right == 620 && placed.bottom == 530;
      },
      kDeadlineMs))
      << placed.left << "," << placed.top << " " << placed.right << "," << placed.bottom;
  ASSERT_TRUE(desktop.SetWindowText(FromHwnd(main), "Kestrix registry"));
  char title[64] = {};
  ::GetWindowTextA(main, title, sizeof title);
  EXPECT_EQ(std::string(title), "Kestrix registry");
  EXPECT_EQ(desktop.FindWindow(std::nullopt, std::string("Kestrix registry")), FromHwnd(main));
}

}  // namespace
}  // namespace kestrix::win32

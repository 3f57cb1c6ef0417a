// Windows and messages: user32 calls, handles carried as 64-bit numbers.
#include "platform/win32/win32_api.h"
//
#include <algorithm>
#include <vector>

#include "platform/win32/win32_desktop.h"

namespace kestrix::win32 {

using platform::Hwnd;
using platform::Point;
using platform::Rect;

namespace {

Rect FromRect(const RECT& r) {
  return {r.left, r.top, r.right, r.bottom};
}

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM list) {
  reinterpret_cast<std::vector<Hwnd>*>(list)->push_back(FromHwnd(hwnd));
  return TRUE;
}

const char* OrNull(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

constexpr UINT kTextTimeoutMs = 2000;  // for a window to give its text

using PostMessageFunction = BOOL(WINAPI*)(HWND, UINT, WPARAM, LPARAM);

// The second posting entry: PostMessageA reached through user32's export table at run
// time rather than through this program's import table, so it still posts when the import
// has been patched over.
PostMessageFunction ExportedPostMessage() {
  static const PostMessageFunction entry = [] {
    HMODULE user32 = ::GetModuleHandleA("user32.dll");
    FARPROC found = user32 ? ::GetProcAddress(user32, "PostMessageA") : nullptr;
    return found ? reinterpret_cast<PostMessageFunction>(reinterpret_cast<void*>(found))
                 : &::PostMessageA;
  }();
  return entry;
}

// The caption the system keeps for a window; the length is asked first, and a caption
// that grows in between is cut at the buffer.
std::string CaptionOf(HWND h) {
  int length = ::GetWindowTextLengthA(h);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int n = ::GetWindowTextA(h, text.data(), length + 1);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

}  // namespace

Hwnd Win32Desktop::FindWindow(const std::optional<std::string>& className,
                              const std::optional<std::string>& title) {
  return FromHwnd(::FindWindowA(OrNull(className), OrNull(title)));
}

std::vector<Hwnd> Win32Desktop::TopLevelWindows() {
  std::vector<Hwnd> windows;
  ::EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool Win32Desktop::IsWindow(Hwnd hwnd) {
  return hwnd != 0 && ::IsWindow(ToHwnd(hwnd));
}

std::string Win32Desktop::WindowClass(Hwnd hwnd) {
  char name[257] = {};  // class names are at most 256 characters
  int n = ::GetClassNameA(ToHwnd(hwnd), name, sizeof name);
  return std::string(name, n > 0 ? static_cast<size_t>(n) : 0);
}

// The window is asked for its text (WM_GETTEXT), so that the controls of other programs
// answer too: GetWindowText reads only the caption the system keeps for another
// process's window, which a control such as an edit field does not have. A window that
// does not answer within the time gets that caption.
std::string Win32Desktop::WindowText(Hwnd hwnd) {
  HWND h = ToHwnd(hwnd);
  constexpr UINT kAsk = SMTO_ABORTIFHUNG | SMTO_BLOCK;
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutA(h, WM_GETTEXTLENGTH, 0, 0, kAsk, kTextTimeoutMs, &length)) {
    return CaptionOf(h);
  }
  if (length == 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  DWORD_PTR copied = 0;
  if (!::SendMessageTimeoutA(h, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             kAsk, kTextTimeoutMs, &copied)) {
    return CaptionOf(h);
  }
  // A text that grew in between is cut at the buffer.
  text.resize(std::min<size_t>(copied, text.size() - 1));
  return text;
}

bool Win32Desktop::SetWindowText(Hwnd hwnd, const std::string& text) {
  return ::SetWindowTextA(ToHwnd(hwnd), text.c_str()) != 0;
}

bool Win32Desktop::IsWindowVisible(Hwnd hwnd) {
  return ::IsWindowVisible(ToHwnd(hwnd)) != 0;
}

Hwnd Win32Desktop::Owner(Hwnd hwnd) {
  return FromHwnd(::GetWindow(ToHwnd(hwnd), GW_OWNER));
}

// The relations of gw are Win32's own GW_ values.
Hwnd Win32Desktop::GetWindow(Hwnd hwnd, uint32_t relation) {
  if (relation > platform::gw::kChild) return 0;
  return FromHwnd(::GetWindow(ToHwnd(hwnd), relation));
}

// GetParent answers the owner for pop-ups; the parent is the real ancestor, and a
// top-level window (whose ancestor is the desktop window) has none.
Hwnd Win32Desktop::Parent(Hwnd hwnd) {
  HWND parent = ::GetAncestor(ToHwnd(hwnd), GA_PARENT);
  return parent == ::GetDesktopWindow() ? 0 : FromHwnd(parent);
}

bool Win32Desktop::GetWindowRect(Hwnd hwnd, Rect& rect) {
  RECT r;
  if (!::GetWindowRect(ToHwnd(hwnd), &r)) return false;
  rect = FromRect(r);
  return true;
}

bool Win32Desktop::GetClientRect(Hwnd hwnd, Rect& rect) {
  RECT r;
  if (!::GetClientRect(ToHwnd(hwnd), &r)) return false;
  rect = FromRect(r);
  return true;
}

bool Win32Desktop::ClientToScreen(Hwnd hwnd, Point& point) {
  POINT p{point.x, point.y};
  if (!IsWindow(hwnd) || !::ClientToScreen(ToHwnd(hwnd), &p)) return false;
  point = {p.x, p.y};
  return true;
}

bool Win32Desktop::ScreenToClient(Hwnd hwnd, Point& point) {
  POINT p{point.x, point.y};
  if (!IsWindow(hwnd) || !::ScreenToClient(ToHwnd(hwnd), &p)) return false;
  point = {p.x, p.y};
  return true;
}

Hwnd Win32Desktop::WindowFromPoint(Point screen) {
  return FromHwnd(::WindowFromPoint(POINT{screen.x, screen.y}));
}

uint32_t Win32Desktop::WindowProcessId(Hwnd hwnd) {
  DWORD pid = 0;
  if (!::GetWindowThreadProcessId(ToHwnd(hwnd), &pid)) return 0;
  return pid;
}

Hwnd Win32Desktop::GetForegroundWindow() {
  return FromHwnd(::GetForegroundWindow());
}

bool Win32Desktop::SetForegroundWindow(Hwnd hwnd) {
  return ::SetForegroundWindow(ToHwnd(hwnd)) != 0;
}

// ShowWindow and FlashWindow answer the window's previous state, not success: success is
// that the window exists.
bool Win32Desktop::ShowWindow(Hwnd hwnd, int command) {
  if (!IsWindow(hwnd)) return false;
  ::ShowWindow(ToHwnd(hwnd), command);
  return true;
}

bool Win32Desktop::FlashWindow(Hwnd hwnd) {
  if (!IsWindow(hwnd)) return false;
  ::FlashWindow(ToHwnd(hwnd), TRUE);
  return true;
}

bool Win32Desktop::StopFlashWindow(Hwnd hwnd) {
  if (!IsWindow(hwnd)) return false;
  ::FlashWindow(ToHwnd(hwnd), FALSE);
  return true;
}

// The places of swp (top, bottom, top-most, not top-most) are Win32's own HWND_* values.
bool Win32Desktop::SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int32_t x, int32_t y, int32_t width,
                                int32_t height, uint32_t flags) {
  return ::SetWindowPos(ToHwnd(hwnd), ToHwnd(insertAfter), x, y, width, height, flags) != 0;
}

bool Win32Desktop::PostMessage(Hwnd hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
  return ::PostMessageA(ToHwnd(hwnd), msg, static_cast<WPARAM>(wparam),
                        static_cast<LPARAM>(lparam)) != 0;
}

bool Win32Desktop::PostMessage2(Hwnd hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
  return ExportedPostMessage()(ToHwnd(hwnd), msg, static_cast<WPARAM>(wparam),
                               static_cast<LPARAM>(lparam)) != 0;
}

int64_t Win32Desktop::SendMessage(Hwnd hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
  return static_cast<int64_t>(
      ::SendMessageA(ToHwnd(hwnd), msg, static_cast<WPARAM>(wparam), static_cast<LPARAM>(lparam)));
}

std::optional<int64_t> Win32Desktop::SendMessageTimeout(Hwnd hwnd, uint32_t msg, uint64_t wparam,
                                                        int64_t lparam, uint32_t timeoutMs) {
  DWORD_PTR answer = 0;
  // A window the system already knows as hung fails at once instead of after the wait.
  if (!::SendMessageTimeoutA(ToHwnd(hwnd), msg, static_cast<WPARAM>(wparam),
                             static_cast<LPARAM>(lparam), SMTO_NORMAL | SMTO_ABORTIFHUNG, timeoutMs,
                             &answer)) {
    return std::nullopt;
  }
  return static_cast<int64_t>(answer);
}

}  // namespace kestrix::win32

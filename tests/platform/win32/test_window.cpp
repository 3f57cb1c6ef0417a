/*
 * Creates real windows whose messages are logged and whose picture is known, and runs the message
 * loop they depend on. Each window stores its object's address in its user data, where the shared
 * window procedure finds it to log a message before answering it. Posted messages arrive only
 * while the creating thread pumps, so a test pumps before it looks at the log.
 */
#include "test_window.h"

#include <utility>

namespace kestrix::win32::testing {

const std::string& TestClass() {
  static const std::string name = "KestrixTestWindow." + std::to_string(::GetCurrentProcessId());
  return name;
}

const std::string& OtherClass() {
  static const std::string name = "KestrixOtherWindow." + std::to_string(::GetCurrentProcessId());
  return name;
}

namespace {

// Serves both WM_PAINT and WM_PRINTCLIENT, so screen and print show the same picture. FillRect
// leaves out the right and bottom edges: the box covers pixels 5 to 14 each way.
void Paint(HDC dc, HWND hwnd) {
  RECT client;
  ::GetClientRect(hwnd, &client);
  HBRUSH fill = ::CreateSolidBrush(kFillColor);
  HBRUSH box = ::CreateSolidBrush(kBoxColor);
  ::FillRect(dc, &client, fill);
  ::FillRect(dc, &kBox, box);
  ::DeleteObject(fill);
  ::DeleteObject(box);
}

// Registered on first use; a second registration fails harmlessly.
void RegisterClassOnce(const std::string& name) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = name.c_str();
  ::RegisterClassA(&wc);
}

}  // namespace

TestWindow::TestWindow(const std::string& className, const char* title, int x, int y, int width,
                       int height, HWND owner) {
  RegisterClassOnce(className);
  // The window starts with the class's DefWindowProcA, so messages sent during creation are not
  // logged. The object's address is stored before Procedure takes over, which then finds it from
  // its first message on.
  hwnd_ = ::CreateWindowExA(0, className.c_str(), title, WS_OVERLAPPEDWINDOW, x, y, width, height,
                            owner, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ::SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
  ::ShowWindow(hwnd_, SW_SHOWNORMAL);
  ::UpdateWindow(hwnd_);
  PumpMessages();
}

TestWindow::~TestWindow() {
  Destroy();
}

void TestWindow::Destroy() {
  // The handle is cleared first, so the destructor after an explicit Destroy does not destroy the
  // window twice.
  if (hwnd_) ::DestroyWindow(std::exchange(hwnd_, nullptr));
  PumpMessages();
}

std::vector<Received> TestWindow::ReceivedOf(UINT message) const {
  std::vector<Received> found;
  for (const Received& r : received_) {
    if (r.message == message) found.push_back(r);
  }
  return found;
}

LRESULT CALLBACK TestWindow::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<TestWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self) self->received_.push_back({message, wparam, lparam});
  switch (message) {
    case WM_PAINT: {
      // BeginPaint validates the window; without it WM_PAINT would keep coming and PumpMessages
      // would not run dry.
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      Paint(dc, hwnd);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wparam), hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case kSumMessage:
      return static_cast<LRESULT>(wparam) + lparam;
    default:
      return ::DefWindowProcA(hwnd, message, wparam, lparam);
  }
}

void PumpMessages() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  DWORD start = ::GetTickCount();
  while (!done()) {
    // Unsigned subtraction survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (::GetTickCount() - start > timeoutMs) return done();
    PumpMessages();
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

}  // namespace kestrix::win32::testing

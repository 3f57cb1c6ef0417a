#pragma once
// Windows that the conformance tests create in their own process: each records the
// messages it receives and paints a known picture (a fill and one box), both on the screen
// and when asked to print itself.
#include "platform/win32/win32_api.h"
//
#include <functional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace kestrix::win32::testing {

// Class names carry the process id: CTest runs several test programs at once on one
// desktop, and a search by class must meet only this program's windows.
const std::string& TestClass();
const std::string& OtherClass();
inline constexpr UINT kSumMessage = WM_APP + 1;  // answers wParam + lParam when sent

// Script colour numbers (red in the low byte): a green fill with a red box.
inline constexpr uint32_t kFillColor = 0x00C000;
inline constexpr uint32_t kBoxColor = 0x0000FF;
inline constexpr RECT kBox{5, 5, 15, 15};

struct Received {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool operator==(const Received&) const = default;
};

class TestWindow {
 public:
  // A visible overlapped window whose window rectangle is x, y, width, height.
  TestWindow(const std::string& className, const char* title, int x, int y, int width, int height,
             HWND owner = nullptr);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  platform::Hwnd handle() const { return FromHwnd(hwnd_); }
  // The messages of one number received so far, oldest first.
  std::vector<Received> ReceivedOf(UINT message) const;
  void Destroy();

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  HWND hwnd_ = nullptr;
  std::vector<Received> received_;
};

// Dispatches the messages waiting for this thread (without translating keys into
// characters, so a posted key arrives as it was posted).
void PumpMessages();

// Pumps messages until done() holds or timeoutMs pass; answers done() at the end.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);

}  // namespace kestrix::win32::testing

// A small windowed program for the input-idle tests. With an event name as its argument
// it first waits for that event, so the parent sees it busy for as long as it likes; it
// then pumps its window's messages until closed (or half a minute has passed).
#include "platform/win32/win32_api.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  if (commandLine && *commandLine) {
    HANDLE go = ::OpenEventA(SYNCHRONIZE, FALSE, commandLine);
    if (go) {
      ::WaitForSingleObject(go, 30000);
      ::CloseHandle(go);
    }
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = "KestrixIdleChild";
  ::RegisterClassA(&wc);
  HWND window = ::CreateWindowExA(0, wc.lpszClassName, "Kestrix idle child", WS_OVERLAPPEDWINDOW, 0,
                                  0, 200, 100, nullptr, nullptr, instance, nullptr);
  ::SetTimer(window, 1, 30000, nullptr);
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0 && msg.message != WM_TIMER) {
    ::DispatchMessageA(&msg);
  }
  return 0;
}

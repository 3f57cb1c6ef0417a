#include "app/assist/client_login.h"

#include <algorithm>
#include <optional>

#include "app/assist/typing.h"

namespace kestrix::assist {
namespace {

namespace wm = platform::wm;

constexpr int kShowMinimizedNoActivate = 7;  // SW_SHOWMINNOACTIVE
constexpr uint32_t kIdleWaitMs = 10000;
constexpr uint32_t kEscapeKey = 27;
constexpr uint32_t kExitRefused = 1, kExitNoWindow = 2;

// A click of the login screens: a posted press and release at a client point.
void Click(platform::Desktop& desktop, platform::Hwnd window, int32_t x, int32_t y) {
  const int64_t point = PointParam({x, y});
  desktop.PostMessage(window, wm::kLButtonDown, 0, point);
  desktop.PostMessage(window, wm::kLButtonUp, 0, point);
}

// The thread priority for tbUOPriority: the lowest and highest a thread of a process of
// normal priority can take.
std::optional<int> PriorityFor(int setting) {
  if (setting <= 1) return platform::priority::kLowest;
  if (setting >= 3) return platform::priority::kHighest;
  return std::nullopt;
}

// Waits on the desktop's clock in short steps; false when the button was released meanwhile.
bool PauseWhileDown(platform::Desktop& desktop, LoginSession& session, uint32_t ms) {
  constexpr uint32_t kStepMs = 100;
  for (uint32_t waited = 0; waited < ms; waited += kStepMs) {
    if (!session.ButtonDown()) return false;
    desktop.clock().SleepMs(std::min(kStepMs, ms - waited));
  }
  return session.ButtonDown();
}

// The started client's first window. An answer of WaitForInputIdle does not promise it
// (a desktop without message queues answers at once), so it is looked for a while.
platform::Hwnd AwaitClientWindow(platform::Desktop& desktop, LoginSession& session, uint32_t pid) {
  constexpr uint32_t kStepMs = 100;
  for (uint32_t waited = 0;; waited += kStepMs) {
    if (const platform::Hwnd window = FirstWindowOfProcess(desktop, pid)) return window;
    if (waited >= kIdleWaitMs || !session.ButtonDown()) return 0;
    desktop.clock().SleepMs(kStepMs);
  }
}

std::string FolderOf(const std::string& program) {
  const size_t slash = program.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

enum class LoginEnd { LoggedIn, Released, Restart };

// Clicks through the login screens of a started client until it logs in, the button is
// released, or the server refuses (or the window goes), which asks for a fresh client.
LoginEnd ClickThroughLogin(platform::Desktop& desktop, LoginSession& session, uint32_t pid,
                           platform::Hwnd window, const platform::ProcessRef& process) {
  int counter = 0;
  std::string status;
  while (true) {
    if (status.find("Sorry") != std::string::npos || !desktop.IsWindow(window)) {
      return LoginEnd::Restart;
    }
    desktop.clock().SleepMs(350);
    if (!session.ButtonDown()) return LoginEnd::Released;
    if (++counter > 15) {
      counter = 0;
      Click(desktop, window, 321, 313);
    }
    status = session.Status(process);
    Click(desktop, window, 618, 456);
    if (status.starts_with("Welcome")) return LoginEnd::LoggedIn;
    window = FirstWindowOfProcess(desktop, pid);
  }
}

}  // namespace

uint32_t RestartPauseMs(int refusal) {
  return kFirstRestartPauseMs << std::clamp(refusal - 1, 0, kMostRefusals);
}

platform::Hwnd FirstWindowOfProcess(platform::WindowServices& windows, uint32_t pid) {
  for (platform::Hwnd window : windows.TopLevelWindows()) {
    if (windows.WindowProcessId(window) == pid && windows.IsWindowVisible(window)) return window;
  }
  return 0;
}

void RunClientStart(platform::Desktop& desktop, const ClientStartOptions& options,
                    LoginSession& session) {
  const int show = options.minimized ? kShowMinimizedNoActivate : platform::sw::kShow;
  int refusals = 0;
  while (session.ButtonDown()) {
    // Quoted, so that a path with blanks starts that program and no other.
    const platform::StartedProcess started =
        desktop.StartProcess(options.program.empty() ? "" : "\"" + options.program + "\"",
                             FolderOf(options.program), show);
    if (!started.started) {
      // Starting again at once would fail the same way, as fast as the loop can turn.
      session.StartFailed(started.errorCode);
      return;
    }
    platform::ProcessRef client = desktop.OpenProcess(kStartedClientAccess, started.pid);
    if (desktop.WaitForInputIdle(client, kIdleWaitMs) != platform::kWaitIdle) {
      desktop.clock().SleepMs(1000);
    }
    if (const std::optional<int> priority = PriorityFor(options.priority)) {
      desktop.SetMainThreadPriority(started.pid, *priority);
    }
    const platform::Hwnd window = AwaitClientWindow(desktop, session, started.pid);
    if (window == 0 && !session.ButtonDown()) return;
    if (window == 0) {
      session.ShowMessage(kClientWindowNotFoundMessage);
      desktop.TerminateProcess(client, kExitNoWindow);
      continue;
    }
    session.BindWorkWindow(window, client);
    if (options.startOnly) {
      session.ReleaseButton();
      return;
    }
    switch (ClickThroughLogin(desktop, session, started.pid, window, client)) {
      case LoginEnd::LoggedIn:
        session.ReleaseButton();
        return;
      case LoginEnd::Released:
        return;
      case LoginEnd::Restart:
        desktop.TerminateProcess(client, kExitRefused);
        if (++refusals >= kMostRefusals) {
          session.RestartsSpent(refusals);
          return;
        }
        if (!PauseWhileDown(desktop, session, RestartPauseMs(refusals))) return;
        break;
    }
  }
}

void RunClientLogin(platform::Desktop& desktop, LoginSession& session) {
  platform::Hwnd window = 0;
  while ((window = session.PickedWindow()) == 0) {
    if (!session.ButtonDown()) return;
    desktop.clock().SleepMs(1);
  }
  const platform::ProcessRef process =
      desktop.OpenProcess(platform::access::kVmRead, desktop.WindowProcessId(window));
  int counter = 0;
  std::string status;
  while (!status.starts_with("Welcome")) {
    desktop.clock().SleepMs(100);
    if (!session.ButtonDown()) return;
    if (++counter > 10) {
      Click(desktop, window, 318, 268);
      desktop.clock().SleepMs(100);
      Click(desktop, window, 320, 320);
      counter = 0;
    }
    desktop.clock().SleepMs(100);
    Click(desktop, window, 385, 399);
    desktop.clock().SleepMs(200);
    desktop.PostMessage(window, wm::kKeyDown, kEscapeKey, 0);
    desktop.PostMessage(window, wm::kKeyUp, kEscapeKey, 0xC0000000);
    desktop.clock().SleepMs(100);
    Click(desktop, window, 615, 457);
    status = session.Status(process);
  }
  session.ReleaseButton();
}

}  // namespace kestrix::assist

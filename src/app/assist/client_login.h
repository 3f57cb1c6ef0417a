#pragma once
// Starting the game client and clicking through its login screens until it reports a
// successful login ("Welcome..."), restarting it when the server refuses ("Sorry..."); and
// the same clicking for a client that already runs. Each runs on a thread of its own; the
// window behind it answers through LoginSession, on its own thread where it must.
#include <string>

#include "platform/desktop.h"

namespace kestrix::assist {

inline constexpr int kClientWindowNotFoundMessage = 411;

// What the start and login threads ask of the window that started them.
class LoginSession {
 public:
  virtual ~LoginSession() = default;
  // False once the mode's button was released: the thread ends at its next check.
  virtual bool ButtonDown() = 0;
  // Pops the mode's button up (the thread ends right after).
  virtual void ReleaseButton() = 0;
  // The client's status line (the last message line; "" when it cannot be read).
  virtual std::string Status(const platform::ProcessRef& process) = 0;
  // Shows a numbered message and waits until the box is closed.
  virtual void ShowMessage(int message) = 0;
  // A start that failed, with the system's error number; the mode has ended.
  virtual void StartFailed(uint32_t errorCode) = 0;
  // The server refused (or the client's window went) this many times in a row and no
  // fresh client is started again; the mode has ended.
  virtual void RestartsSpent(int refusals) = 0;
  // The started client becomes the main work window, with its process handle.
  virtual void BindWorkWindow(platform::Hwnd window, platform::ProcessRef process) = 0;
  // Login mode: the window the user has chosen with Ctrl+A since the mode began (0: none
  // yet).
  virtual platform::Hwnd PickedWindow() = 0;
};

struct ClientStartOptions {
  std::string program;  // the client's full path (code page 1251)
  bool minimized = false;
  bool startOnly = false;
  int priority = 2;  // tbUOPriority: 1 below normal, 2 normal, 3 above normal
};

// After a refusal the next client starts after a pause that doubles each time; after
// kMostRefusals refusals in a row the mode gives up, since a server that keeps refusing
// would otherwise get a fresh client for as long as the button stays down.
inline constexpr int kMostRefusals = 5;
inline constexpr uint32_t kFirstRestartPauseMs = 2000;
// The pause before the restart after the given refusal (from 1).
uint32_t RestartPauseMs(int refusal);

// The rights the start mode opens its client with: waiting for its start, the reads and
// writes a bound work window's scripts make, and ending it on a refusal.
inline constexpr uint32_t kStartedClientAccess =
    platform::access::kQueryInformation | platform::access::kVmOperation |
    platform::access::kVmRead | platform::access::kVmWrite | platform::access::kTerminate |
    platform::access::kSynchronize;

// The client options of the character panel that the login mode's clicks rely on.
struct ClientOptionStates {
  bool showNames = false;
  bool transparency = false;
  bool pathFinding = false;
  bool criminalActions = false;
};
// The login mode is offered for a client set up as its fixed clicks expect: names off,
// transparency and path finding on, criminal actions off.
inline bool LoginModeAllowed(const ClientOptionStates& s) {
  return !s.showNames && s.transparency && s.pathFinding && !s.criminalActions;
}

// The start mode, while the button stays down.
void RunClientStart(platform::Desktop& desktop, const ClientStartOptions& options,
                    LoginSession& session);

// The login mode for a running client chosen with Ctrl+A.
void RunClientLogin(platform::Desktop& desktop, LoginSession& session);

// The first visible top-level window of a process; 0 when it has none.
platform::Hwnd FirstWindowOfProcess(platform::WindowServices& windows, uint32_t pid);

}  // namespace kestrix::assist

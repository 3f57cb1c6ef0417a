#pragma once
// A private X server for the tests of the X11 desktop: Xvfb on a free display, started
// once per test process, and a test client (our own Xlib connection) that makes windows,
// paints them and reads the events they receive.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "event_deadline.h"
#include "no_process_services.h"
#include "platform/x11/x11_desktop.h"

namespace kestrix::x11::testing {

class TestClient;

class XvfbServer {
 public:
  // The shared server, started on first use; check ok() before using it.
  static XvfbServer& Get();
  XvfbServer();  // a server of its own
  // A server of its own started with more arguments ("-extension", "RECORD" leaves one out).
  explicit XvfbServer(const std::vector<std::string>& extraArgs);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }  // ":N"
  const std::string& failure() const { return failure_; }

 private:
  int pid_ = 0;
  std::string display_;
  std::string failure_;
};

// Runs a program to its end; its exit code, or -1 when it cannot be started.
int RunProgram(const std::vector<std::string>& args);

// A program started in the background with DISPLAY set, its output going to a file;
// ended when the object goes.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::vector<std::string>& args, const std::string& display,
                    const std::string& outputFile = "/dev/null");
  ~BackgroundProgram();
  bool started() const { return pid_ > 0; }

 private:
  int pid_ = 0;
};

// Waits until a window manager that has just been started on the client's server manages
// windows: it announces itself before it does, and drops map requests made while it
// starts, so a probe window is mapped again until the manager has taken it.
bool AwaitWindowManager(TestClient& client);

// kestrix-run (the build's own) run to its end with DISPLAY set to display (unset when
// empty); its output and error streams are kept in files in folder.
struct RunResult {
  int exitCode = -1;
  std::string out, err;
};
RunResult RunKestrix(std::vector<std::string> args, const std::string& display,
                     const std::string& folder);

// Polls a condition until it holds or a few seconds pass: for what other clients (a window
// manager, a program) do in their own time.
bool Eventually(const std::function<bool()>& condition, int timeoutMs = kestrix::testing::kEventDeadlineMs);

struct WindowSpec {
  int x = 50, y = 60, width = 120, height = 80;
  std::string resName = "kestrix-test";
  std::string resClass = "KestrixTest";
  std::string title;  // UTF-8
  long pid = 0;       // 0: no _NET_WM_PID
  Window parent = 0;  // 0: a top-level window
  Window transientFor = 0;
};

class TestClient {
 public:
  explicit TestClient(const std::string& display);
  ~TestClient();
  Display* display() const { return display_; }

  // Makes a window that records input and maps it; waits until it is shown.
  Window Create(const WindowSpec& spec);
  void Destroy(Window window);
  // Fills a rectangle with a colour 0xRRGGBB and waits until the server has drawn it.
  void Fill(Window window, int x, int y, int width, int height, unsigned long rgb);
  // The next event of the window of one of the types, within the event deadline.
  std::optional<XEvent> WaitEvent(Window window, std::vector<int> types,
                                  int timeoutMs = kestrix::testing::kEventDeadlineMs);
  // The text the window's key presses type, up to the first pointer motion, which marks
  // the end of what was sent; nothing when an event did not come.
  std::optional<std::string> TypedUntilMotion(Window window);
  // Drops the events received so far.
  void Drain();

 private:
  Display* display_;
  GC gc_ = nullptr;
};

// The server, the client and a desktop on it; skips the test where no server can run.
class X11Fixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<X11Desktop> OpenDesktop(X11Options options = {});

  std::string display_;
  std::unique_ptr<TestClient> client_;
  std::unique_ptr<X11Desktop> desktop_;
  NoProcessServices noProcesses_;
};

// xev writes one block of lines per event, blocks apart by an empty line; the blocks of
// one kind of event ("ButtonPress"), in order.
std::vector<std::string> XevBlocks(const std::string& log, const std::string& kind);

// lParam of a mouse message.
inline int64_t Lparam(int x, int y) {
  return (int64_t{y} << 16) | (x & 0xFFFF);
}

}  // namespace kestrix::x11::testing

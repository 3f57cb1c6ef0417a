// The X11 desktop on a private Xvfb (1920x1080, 24 bits): a full-screen capture through
// XShm and through XGetImage, one pixel, and a posted click until the window has it.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "app/hotkeys/hot_key_controller.h"
#include "no_process_services.h"
#include "platform/x11/x11_desktop.h"

// POSIX leaves this declaration to the program; posix_spawnp below passes it on, so that Xvfb gets
// the same environment as the benchmark.
extern char** environ;

namespace kestrix::x11 {
namespace {

// Xvfb on a display it picks itself; ended at exit.
struct Server {
  // The server reports its display number through a pipe: the child inherits the write end, whose
  // descriptor number goes to it as text after -displayfd. The constructor blocks until the number
  // and its line feed arrive, which Xvfb sends once it accepts connections, so a client may
  // connect right after.
  Server() {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    // Each benchmark opens and closes its own connection; -noreset keeps the server from resetting
    // itself whenever the last client leaves.
    const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                          "1920x1080x24", "-nolisten",  "tcp",      "-noreset", nullptr};
    if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid = 0;
      return;
    }
    // The parent must give up its write end before reading. If Xvfb exits without a number, read
    // then returns 0 and the loop ends instead of waiting for ever.
    close(fds[1]);
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
  }
  ~Server() {
    // The test matters because kill with pid 0 would signal the benchmark's whole process group.
    // waitpid then reaps the child.
    if (pid > 0) kill(pid, SIGTERM), waitpid(pid, nullptr, 0);
  }
  std::string display() const { return ":" + number; }
  pid_t pid = 0;
  std::string number;
};

// Xvfb starts at the first call, outside any timed loop, and all benchmarks share it until the
// static object is destroyed at exit.
Server& TheServer() {
  static Server server;
  return server;
}

// Gives null when the desktop can't be opened; the error text is dropped, so callers report a
// message of their own. The process services are static and so outlive each desktop opened with
// them.
std::unique_ptr<X11Desktop> OpenDesktop(bool sharedMemory) {
  static NoProcessServices processes;
  X11Options options;
  options.displayName = TheServer().display();
  options.sharedMemory = sharedMemory;
  std::string error;
  return X11Desktop::Open(options, processes, SystemClock(), error);
}

void Capture(benchmark::State& state, bool sharedMemory) {
  auto desktop = OpenDesktop(sharedMemory);
  if (!desktop) return state.SkipWithError("no X server");
  // One image serves all iterations, so a buffer it already holds can be used again.
  platform::Image image;
  for (auto _ : state) {
    if (!desktop->CaptureScreen(desktop->ScreenRect(), image)) state.SkipWithError("capture");
    benchmark::DoNotOptimize(image.pixels.data());
  }
  // Counts four bytes for each pixel: 1920 * 1080 * 4 = 8294400 bytes a capture.
  state.SetBytesProcessed(state.iterations() * int64_t{1920} * 1080 * 4);
}
void BM_CaptureScreenShm(benchmark::State& state) {
  Capture(state, true);
}
void BM_CaptureScreenGetImage(benchmark::State& state) {
  Capture(state, false);
}
BENCHMARK(BM_CaptureScreenShm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureScreenGetImage)->Unit(benchmark::kMillisecond);

void BM_ScreenPixel(benchmark::State& state) {
  auto desktop = OpenDesktop(true);
  if (!desktop) return state.SkipWithError("no X server");
  for (auto _ : state) benchmark::DoNotOptimize(desktop->ScreenPixel({100, 100}));
}
BENCHMARK(BM_ScreenPixel)->Unit(benchmark::kMicrosecond);

// A click posted to a window of another connection, until that connection has read it.
void BM_PostedClickRoundTrip(benchmark::State& state) {
  auto desktop = OpenDesktop(true);
  Display* client = XOpenDisplay(TheServer().display().c_str());
  if (!desktop || !client) return state.SkipWithError("no X server");
  XSetWindowAttributes attributes{};
  // StructureNotifyMask is needed for the MapNotify awaited below, ButtonPressMask for the clicks;
  // without either one, its loop would not end.
  attributes.event_mask = ButtonPressMask | StructureNotifyMask;
  Window window =
      XCreateWindow(client, DefaultRootWindow(client), 10, 10, 200, 200, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWEventMask, &attributes);
  XMapWindow(client, window);
  XEvent event;
  // Waiting for the map keeps window creation out of the timing. XNextEvent also flushes the
  // requests queued so far, so no XFlush is needed.
  do XNextEvent(client, &event);
  while (event.type != MapNotify);
  for (auto _ : state) {
    // The last argument packs the point as Windows messages do, x in the low word and y in the
    // high one: (20 << 16) | 10 = 1310730 is x 10, y 20.
    desktop->PostMessage(window, platform::wm::kLButtonDown, 1, (20 << 16) | 10);
    do XNextEvent(client, &event);
    while (event.type != ButtonPress);
  }
  XCloseDisplay(client);
}
BENCHMARK(BM_PostedClickRoundTrip)->Unit(benchmark::kMicrosecond);

// A hot key from the key press (XTest, as a user's keyboard would) to its action running
// on the thread that owns the hot keys, through the grab, the manager and the controller.
void BM_HotKeyPressToAction(benchmark::State& state) {
  auto desktop = OpenDesktop(true);
  Display* keyboard = XOpenDisplay(TheServer().display().c_str());
  if (!desktop || !keyboard) return state.SkipWithError("no X server");
  // The mutex, the condition and the queue are declared before the controller, so they are
  // destroyed after it; its callback refers to them.
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<std::function<void()>> steps;
  // The controller hands over its work as steps. They are only queued here, under the lock, and
  // the timed loop runs them on the benchmark's thread.
  hotkeys::HotKeyController keys(*desktop, [&](std::function<void()> step) {
    std::lock_guard lock(mutex);
    steps.push_back(std::move(step));
    arrived.notify_one();
  });
  int fired = 0;
  keys.SetAction(hotkeys::kStopAllScript, [&] { ++fired; });
  keys.Load(HotKeySettings{});  // Ctrl+Alt+End
  if (!keys.Active(hotkeys::kStopAllScript)) return state.SkipWithError("not registered");
  const KeyCode ctrl = XKeysymToKeycode(keyboard, XK_Control_L);
  const KeyCode alt = XKeysymToKeycode(keyboard, XK_Alt_L);
  const KeyCode end = XKeysymToKeycode(keyboard, XK_End);
  // Ctrl and Alt stay down for the whole run, so an iteration presses and releases End alone.
  // XSync makes sure that the server has handled both before timing starts.
  XTestFakeKeyEvent(keyboard, ctrl, True, 0);
  XTestFakeKeyEvent(keyboard, alt, True, 0);
  XSync(keyboard, False);
  for (auto _ : state) {
    const int before = fired;
    XTestFakeKeyEvent(keyboard, end, True, 0);
    XTestFakeKeyEvent(keyboard, end, False, 0);
    XFlush(keyboard);
    // A step need not be the action itself, so steps are run until the count has moved.
    while (fired == before) {
      std::unique_lock lock(mutex);
      arrived.wait(lock, [&] { return !steps.empty(); });
      // The step is taken out and the lock released before it runs; a step that queues another
      // would otherwise block on the mutex its own thread holds.
      auto step = std::move(steps.front());
      steps.pop_front();
      lock.unlock();
      step();
    }
  }
  // The server outlives this benchmark, so the held keys are let go; XCloseDisplay sends the
  // queued releases.
  XTestFakeKeyEvent(keyboard, alt, False, 0);
  XTestFakeKeyEvent(keyboard, ctrl, False, 0);
  XCloseDisplay(keyboard);
}
// The thread sleeps while it waits for a step, so its CPU time would leave out most of the delay;
// real time counts it.
BENCHMARK(BM_HotKeyPressToAction)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace kestrix::x11

BENCHMARK_MAIN();

/*
 * Runs the X server, window managers and kestrix-run as child processes for the tests, and creates
 * the windows that the desktop under test works on. X11Fixture::SetUp takes the server shared by
 * the test process, connects a TestClient to it and opens the desktop on the same display;
 * TearDown closes both connections and leaves the server running. Client and desktop see each
 * other's changes through the server alone, so the client syncs after drawing or destroying, and
 * Eventually polls for what other processes do later. A server that cannot start leaves a text in
 * failure_, with which tests skip.
 */
#include "xvfb_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace kestrix::x11::testing {

namespace {

// Finds the program on the PATH and starts it with this process's environment. The strings are
// copied because argv needs writable characters, and the copy has to live until the spawn returns.
// The caller must reap the returned pid; -1 means nothing was started.
pid_t Spawn(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

}  // namespace

// Blocks until the program ends. The result is its exit code, or -1 if it could not be started or
// was ended by a signal.
int RunProgram(const std::vector<std::string>& args) {
  pid_t pid = Spawn(args, nullptr);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& args,
                                     const std::string& display, const std::string& outputFile) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // An inherited DISPLAY is dropped, or the child would have two entries and might use the wrong
    // one.
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.emplace_back(*e);
  }
  env.push_back("DISPLAY=" + display);
  std::vector<char*> envp;
  // Pointers are collected after the last string is added, because a growing vector moves its
  // strings and would leave earlier pointers dangling.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The test process's signal mask and dispositions are not the program's business.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Blocked and ignored signals are inherited across the start of a program. With SIGTERM blocked,
  // EndChild would wait its full five seconds and then have to kill.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  // Without these flags the mask and the default set stored above would have no effect.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // pid_ is set just on success, so the destructor has nothing to end after a failed start.
  if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0) pid_ = pid;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
}

namespace {

// Asks a child to end and reaps it; one that has not ended within a few seconds (an X
// server busy shutting down on a loaded machine) is killed, so a test program never
// hangs at its exit.
void EndChild(pid_t pid) {
  kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // With WNOHANG, 0 means the child is still running. Its pid (now reaped) or -1 ends the loop.
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return;
    }
    // With no descriptors, poll is simply a sleep of 10 ms.
    poll(nullptr, 0, 10);
  }
}

}  // namespace

BackgroundProgram::~BackgroundProgram() {
  if (pid_ > 0) EndChild(pid_);
}

// Recognises a running manager by the WM_STATE property, which it puts on windows it manages.
// Gives up after about 15 seconds.
bool AwaitWindowManager(TestClient& client) {
  Display* d = client.display();
  Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
  Atom wmState = XInternAtom(d, "WM_STATE", False);
  auto managed = [&] {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, probe, wmState, 0, 2, False, wmState, &type, &format, &count, &after,
                       &data);
    if (data) XFree(data);
    return count > 0;
  };
  bool ok = Eventually(
      [&] {
        // A window mapped before the manager took over sent it no map request. The probe is
        // therefore unmapped and mapped again in each round, with 300 ms for the manager to react.
        XUnmapWindow(d, probe);
        XMapWindow(d, probe);
        XSync(d, False);
        return Eventually(managed, 300);
      },
      15000);
  client.Destroy(probe);
  client.Drain();
  return ok;
}

// Runs kestrix-run to its end and returns its exit code and output. The output files in the folder
// are overwritten by each run, so runs at the same time need folders of their own.
RunResult RunKestrix(std::vector<std::string> args, const std::string& display,
                     const std::string& folder) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.emplace_back(*e);
  }
  // With an empty display the program gets no DISPLAY at all, not even the inherited one.
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  args.insert(args.begin(), KESTRIX_RUN_PATH);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The output goes to files because it is read after the program has ended; a pipe could fill up
  // meanwhile and block the program while waitpid waits for it.
  const std::string out = folder + "/out.txt", err = folder + "/err.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  RunResult result;
  int spawned = posix_spawn(&pid, KESTRIX_RUN_PATH, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << KESTRIX_RUN_PATH;
    return result;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal has no exit code and is reported as -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto readAll = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  };
  result.out = readAll(out);
  result.err = readAll(err);
  return result;
}

// The condition is checked before the time, so it runs at least once even with a timeout of 0. One
// slow check can overrun the limit.
bool Eventually(const std::function<bool()>& condition, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    poll(nullptr, 0, 10);
  }
  return true;
}

XvfbServer& XvfbServer::Get() {
  // Started at the first call and ended by its destructor when the test process exits.
  static XvfbServer server;
  return server;
}

// Xvfb picks a free display itself and writes its number to the descriptor we give it.
XvfbServer::XvfbServer() : XvfbServer(std::vector<std::string>{}) {}

XvfbServer::XvfbServer(const std::vector<std::string>& extraArgs) {
  int fds[2];
  if (pipe(fds) != 0) {
    failure_ = "cannot make a pipe for Xvfb";
    return;
  }
  // The read end stays out of Xvfb. The write end has to remain inheritable, because Xvfb gets its
  // number through -displayfd.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Tests rely on this screen size and depth. Without -noreset the server would reset itself when
  // its last client leaves, which happens whenever TearDown closes both connections.
  std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                   "-screen",   "0",          "640x480x24",
                                   "-nolisten", "tcp",        "-noreset"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  pid_ = Spawn(args, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // Once this copy is closed, Xvfb holds the write end, so its early death shows as end of file
  // below instead of a wait of 20 seconds.
  close(fds[1]);
  if (pid_ < 0) {
    pid_ = 0;
    failure_ = "Xvfb cannot be started (is it installed?)";
    close(fds[0]);
    return;
  }
  std::string number;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    pollfd fd{fds[0], POLLIN, 0};
    // Waits in slices of 200 ms so that the overall deadline is looked at again.
    if (poll(&fd, 1, 200) <= 0) continue;
    char c = 0;
    if (read(fds[0], &c, 1) != 1) break;
    // The newline ends the number: the bytes "99\n" give the display ":99".
    if (c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    // Xvfb may still be running here, and pid_ stays set so that the destructor ends it.
    failure_ = "Xvfb did not report a display";
    return;
  }
  display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) EndChild(pid_);
}

// A failed connection leaves display_ null, which callers must check through display() before
// using the other methods.
TestClient::TestClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  if (display_) gc_ = XCreateGC(display_, DefaultRootWindow(display_), 0, nullptr);
}

TestClient::~TestClient() {
  if (!display_) return;
  XFreeGC(display_, gc_);
  XCloseDisplay(display_);
}

// Returns once the window is mapped, so the desktop can find it at once. The properties are set
// before the map, so that a window manager can read them when it handles the new window.
Window TestClient::Create(const WindowSpec& spec) {
  Window parent = spec.parent ? spec.parent : DefaultRootWindow(display_);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
  // StructureNotifyMask is needed for the MapNotify awaited below, and the key, button and motion
  // masks for tests that check input.
  attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                          PointerMotionMask | StructureNotifyMask | ExposureMask;
  Window window =
      XCreateWindow(display_, parent, spec.x, spec.y, static_cast<unsigned int>(spec.width),
                    static_cast<unsigned int>(spec.height), 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  XClassHint hint{const_cast<char*>(spec.resName.c_str()),
                  const_cast<char*>(spec.resClass.c_str())};
  XSetClassHint(display_, window, &hint);
  if (!spec.title.empty()) {
    Atom netWmName = XInternAtom(display_, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    XChangeProperty(display_, window, netWmName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(spec.title.data()),
                    static_cast<int>(spec.title.size()));
  }
  if (spec.pid) {
    Atom netWmPid = XInternAtom(display_, "_NET_WM_PID", False);
    // Xlib takes items of format 32 as an array of long, even where long has 64 bits, so spec.pid
    // must be a long.
    XChangeProperty(display_, window, netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&spec.pid), 1);
  }
  if (spec.transientFor) XSetTransientForHint(display_, window, spec.transientFor);
  XMapWindow(display_, window);
  EXPECT_TRUE(WaitEvent(window, {MapNotify}).has_value()) << "the test window was not mapped";
  return window;
}

void TestClient::Destroy(Window window) {
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

// The colour is used directly as the pixel value, 0xRRGGBB on the 24-bit screen. The sync makes
// the pixels readable for the desktop on return.
void TestClient::Fill(Window window, int x, int y, int width, int height, unsigned long rgb) {
  XSetForeground(display_, gc_, rgb);
  XFillRectangle(display_, window, gc_, x, y, static_cast<unsigned int>(width),
                 static_cast<unsigned int>(height));
  XSync(display_, False);
}

// The caller sends a pointer motion after the keys as an end mark; events keep their order, so the
// text is complete when it arrives. If neither comes before WaitEvent's timeout, the result is
// nullopt, and the text so far is dropped.
std::optional<std::string> TestClient::TypedUntilMotion(Window window) {
  std::string typed;
  for (;;) {
    std::optional<XEvent> event = WaitEvent(window, {KeyPress, MotionNotify});
    if (!event) return std::nullopt;
    if (event->type == MotionNotify) return typed;
    char text[8] = {};
    KeySym sym = 0;
    int n = XLookupString(&event->xkey, text, sizeof text, &sym, nullptr);
    typed.append(text, static_cast<size_t>(std::max(n, 0)));
  }
}

// Events of other windows or types met on the way are taken off the queue and lost, so waits must
// follow the order in which the events come.
std::optional<XEvent> TestClient::WaitEvent(Window window, std::vector<int> types, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    XEvent event;
    // Xlib may have read events into its own queue already, and poll on the socket would not wake
    // for those. The queue is therefore emptied before each wait.
    while (XPending(display_)) {
      XNextEvent(display_, &event);
      if (event.xany.window != window) continue;
      for (int type : types) {
        if (event.type == type) return event;
      }
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
}

void TestClient::Drain() {
  // The sync brings in the events of all requests sent so far, so they are discarded here and
  // cannot satisfy a later WaitEvent.
  XSync(display_, False);
  while (XPending(display_)) {
    XEvent event;
    XNextEvent(display_, &event);
  }
}

void X11Fixture::SetUp() {
  XvfbServer& server = XvfbServer::Get();
  if (!server.ok()) GTEST_SKIP() << "no X server for this test: " << server.failure();
  display_ = server.display();
  client_ = std::make_unique<TestClient>(display_);
  ASSERT_NE(client_->display(), nullptr) << "cannot connect to " << display_;
  desktop_ = OpenDesktop();
  ASSERT_NE(desktop_, nullptr);
}

void X11Fixture::TearDown() {
  desktop_.reset();
  client_.reset();
}

// Whatever display the options name is replaced by the fixture's. A failure is recorded in the
// test and null is returned, so callers must check before use.
std::unique_ptr<X11Desktop> X11Fixture::OpenDesktop(X11Options options) {
  options.displayName = display_;
  std::string error;
  std::unique_ptr<X11Desktop> desktop =
      X11Desktop::Open(options, noProcesses_, SystemClock(), error);
  EXPECT_NE(desktop, nullptr) << error;
  return desktop;
}

// Splits an xev log at its blank lines and keeps the blocks that begin with the kind, such as
// "KeyPress event". A block counts once its closing blank line is read, so a last one still being
// written is left out.
std::vector<std::string> XevBlocks(const std::string& log, const std::string& kind) {
  std::vector<std::string> blocks;
  std::istringstream lines(log);
  std::string block, line;
  while (std::getline(lines, line)) {
    if (!line.empty()) {
      block += line + "\n";
      continue;
    }
    if (block.rfind(kind + " event", 0) == 0) blocks.push_back(block);
    block.clear();
  }
  return blocks;
}

}  // namespace kestrix::x11::testing

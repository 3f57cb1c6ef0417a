// Stay on top on a real X server with a window manager: the main window keeps
// _NET_WM_STATE_ABOVE and stays above a window activated after it.
// The Qt headers come before Xlib's, whose macros (Bool, Status, None) they would meet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/runner_services.h"
#include "app/ui/main_window.h"
#include "app/ui/settings_hooks.h"
#include "event_deadline.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_desktop.h"
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include "xvfb_fixture.h"
// clang-format on

namespace kestrix::ui::testing {
namespace {

using x11::testing::BackgroundProgram;
using x11::testing::TestClient;
using x11::testing::XvfbServer;

// Processes the window's events until the condition holds or the event deadline passed.
bool Eventually(const std::function<bool()>& condition) {
  // A steady clock keeps the limit right when the system time is changed. The condition is tested
  // before the time, so one that already holds succeeds without waiting.
  const auto deadline = std::chrono::steady_clock::now() + kestrix::testing::kEventDeadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Reads a window property made of 32-bit items, such as atoms or window ids. A missing property,
// another format or a failed request gives an empty list, so callers can simply poll until the
// value appears.
std::vector<unsigned long> WindowList(Display* display, Window window, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  // The length is counted in 32-bit units, so at most 1024 values are read.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    // Xlib delivers format 32 data as an array of C long, which takes 8 bytes per item on 64-bit
    // Linux, so reading it as 32-bit integers would be wrong there.
    auto* longs = reinterpret_cast<unsigned long*>(data);
    values.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

// Uses two connections to one private X server: Qt's for the main window, and the client's for the
// rival window and for reading properties. What is checked is thus the state the server and the
// manager hold, not Qt's own flags. Without an X server or openbox the test is skipped, not
// failed.
TEST(StayOnTopX11Test, TheMainWindowStaysAboveAWindowActivatedLater) {
  XvfbServer server;
  if (!server.ok()) GTEST_SKIP() << "no X server for this test: " << server.failure();
  BackgroundProgram wm({"openbox", "--sm-disable"}, server.display());
  if (!wm.started()) GTEST_SKIP() << "openbox is not installed";
  TestClient client(server.display());
  ASSERT_NE(client.display(), nullptr);
  // The manager must be running before the main window appears, since it is the one that keeps the
  // state and the stacking order.
  ASSERT_TRUE(x11::testing::AwaitWindowManager(client)) << "openbox did not start";

  // Both variables must be set before QApplication is created, which is when Qt chooses its
  // platform and connects to the display.
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  // QApplication keeps references to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "kestrix_ui_x11_tests";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kestrix-sot-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // Starts with the option off, so that the click below turns it on.
  std::ofstream(folder / "kestrix.ini", std::ios::binary) << "[Kestrix]\r\nSOT=0\r\n";
  sim::SimDesktop desktop{sim::Scenario{}, SystemClock(), nullptr};
  RunnerServices services;
  IniSettingsHooks hooks([](const std::string&) {});
  {
    // The inner block destroys the window before its folder is removed and before the desktop,
    // services and hooks it was given go away.
    TfmMain window(TfmMain::Setup{desktop,
                                  services,
                                  folder.string() + "/",
                                  {},
                                  &hooks,
                                  nullptr,
                                  [](const BoxRequest&) { return std::optional<int>(0); },
                                  {},
                                  {},
                                  {}});
    window.show();
    window.miOptionsClick();
    qobject_cast<QCheckBox*>(window.shell().optionsWindow()->control("cbSOT"))->click();
    // Hidden so that the options window takes no part in the stacking that follows.
    window.shell().optionsWindow()->hide();
    Display* x = client.display();
    const Atom above = XInternAtom(x, "_NET_WM_STATE_ABOVE", False);
    Window id = 0;
    ASSERT_TRUE(Eventually([&] {
      // Asked again in every round, because changing window flags can give a Qt window a new
      // native window with another id.
      id = static_cast<Window>(window.winId());
      auto state = WindowList(x, id, "_NET_WM_STATE");
      return std::find(state.begin(), state.end(), above) != state.end();
    })) << "the manager was not asked to keep the window above; flags "
        << window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) << " states "
        << WindowList(x, id, "_NET_WM_STATE").size() << " visible " << window.isVisible();

    Window other = client.Create({.x = 0, .y = 0, .width = 400, .height = 400, .title = "other"});
    // Focus and raise together do what activating a window would; the manager decides where the
    // raised window really goes.
    XSetInputFocus(x, other, RevertToParent, CurrentTime);
    XRaiseWindow(x, other);
    XFlush(x);
    const Window root = DefaultRootWindow(x);
    ASSERT_TRUE(Eventually([&] {
      auto stacking = WindowList(x, root, "_NET_CLIENT_LIST_STACKING");
      auto mine = std::find(stacking.begin(), stacking.end(), id);
      auto theirs = std::find(stacking.begin(), stacking.end(), other);
      // The list runs from the bottom window to the top one, so a later place means higher: with
      // {other, id} the main window is at 1 and the other at 0. Both must be listed, or the
      // comparison would mean nothing.
      return mine != stacking.end() && theirs != stacking.end() && mine > theirs;
    })) << "the main window is not above the window activated after it";
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kestrix::ui::testing

// The program's hot keys on a real X server: the program kestrix itself, pressed with
// XTest (xdotool), a second copy of it, and a combination another X client holds.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host/named_file_lock.h"
#include "xvfb_fixture.h"

namespace kestrix::x11::testing {
namespace {

namespace fs = std::filesystem;

class ProgramHotKeysTest : public X11Fixture {
 protected:
  void SetUp() override {
    X11Fixture::SetUp();
    if (IsSkipped()) return;
    if (RunProgram({"sh", "-c", "command -v xdotool > /dev/null"}) != 0) {
      GTEST_SKIP() << "xdotool is not installed";
    }
    dir_ = fs::temp_directory_path() / ("kestrix-x11-hk-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // The claims of the programs of this test, apart from those of tests run beside it.
    fs::permissions(dir_, fs::perms::owner_all);
    std::ofstream(dir_ / "loop.txt", std::ios::binary) << "set #n #n + 1\r\n";
    // The caption lists the running scripts: "0 " while script 0 runs.
    std::ofstream(dir_ / "kestrix.ini", std::ios::binary)
        << "[Kestrix]\r\nShowRuningScriptOnTaskbar=1\r\n";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    X11Fixture::TearDown();
  }

  // The program in the background, its standard output and error in the file.
  std::unique_ptr<BackgroundProgram> StartProgram(const std::string& output,
                                                  const std::string& more = "") {
    const std::string command = Environment() + "QT_QPA_PLATFORM=xcb exec '" +
                                std::string(KESTRIX_PROGRAM_PATH) + "' '/i" +
                                (dir_ / "kestrix.ini").string() + "' " + more + " > '" +
                                (dir_ / output).string() + "' 2>&1";
    return std::make_unique<BackgroundProgram>(std::vector<std::string>{"sh", "-c", command},
                                               display_);
  }
  std::string Environment() const { return "XDG_RUNTIME_DIR='" + dir_.string() + "' "; }
  bool WindowNamed(const std::string& pattern) {
    return RunProgram({"sh", "-c",
                       "DISPLAY=" + display_ + " xdotool search --name '" + pattern +
                           "' > /dev/null 2>&1"}) == 0;
  }
  bool PressKeys(const std::string& keys) {
    return RunProgram({"sh", "-c", "DISPLAY=" + display_ + " xdotool key " + keys}) == 0;
  }
  std::string Output(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
};

constexpr const char* kRunningZero = "^0 $";
constexpr const char* kNothingRuns = "^Kestrix  v2.36.1$";

TEST_F(ProgramHotKeysTest, CtrlAltEndStopsTheRunningScript) {
  auto program = StartProgram("first.txt", "'/s" + (dir_ / "loop.txt").string() + "' /r0");
  ASSERT_TRUE(Eventually([&] { return WindowNamed(kRunningZero); })) << Output("first.txt");
  ASSERT_TRUE(PressKeys("ctrl+alt+End"));
  EXPECT_TRUE(Eventually([&] { return WindowNamed(kNothingRuns); })) << Output("first.txt");
}

TEST_F(ProgramHotKeysTest, ASecondCopyCannotClaimTheSameCombination) {
  auto first = StartProgram("first.txt");
  ASSERT_TRUE(Eventually([&] { return WindowNamed(kNothingRuns); }));
  auto second = StartProgram("second.txt");
  const std::string line = "Set hotkey error. Ctrl + Alt + End  StopAllScript";
  EXPECT_TRUE(Eventually([&] { return Output("second.txt").find(line) != std::string::npos; }));
  EXPECT_EQ(Output("first.txt").find("Set hotkey error."), std::string::npos);
}

TEST_F(ProgramHotKeysTest, ACombinationAnotherClientHoldsIsReportedAndNotClaimed) {
  Display* other = XOpenDisplay(display_.c_str());
  ASSERT_NE(other, nullptr);
  const int end = XKeysymToKeycode(other, XK_End);
  XGrabKey(other, end, ControlMask | Mod1Mask, DefaultRootWindow(other), True, GrabModeAsync,
           GrabModeAsync);
  XSync(other, False);
  auto program = StartProgram("first.txt");
  const std::string line = "Set hotkey error. Ctrl + Alt + End  StopAllScript (";
  EXPECT_TRUE(Eventually([&] { return Output("first.txt").find(line) != std::string::npos; }))
      << Output("first.txt");
  // Not half-registered: the program holds no claim of the combination.
  posix::LockAttempt claim = posix::TryLockFile("Kestrixmutex_Ctrl + Alt + End", dir_ / "kestrix");
  EXPECT_EQ(claim.outcome, posix::LockOutcome::Acquired);
  XCloseDisplay(other);
}

TEST_F(ProgramHotKeysTest, KestrixRunsScriptHotKeysStopAndPauseItsScript) {
  std::ofstream(dir_ / "keys.txt", std::ios::binary)
      << "set hotkeystart ^{F6}\r\nset hotkeypause ^{F7}\r\nmsg errorlevel\r\n"
         ":loop\r\nwait 20\r\ngoto loop\r\n";
  const std::string command = Environment() + "'" + std::string(KESTRIX_RUN_PATH) +
                              "' --desktop x11 --line-delay 0 '" + (dir_ / "keys.txt").string() +
                              "' > '" + (dir_ / "run.txt").string() +
                              "' 2>&1; echo \"exit $?\" >> '" + (dir_ / "run.txt").string() + "'";
  BackgroundProgram run({"sh", "-c", command}, display_);
  ASSERT_TRUE(Eventually([&] { return Output("run.txt").find("0\n") != std::string::npos; }))
      << Output("run.txt");
  // Paused by its hot key, the script waits for the user and the run goes on; the start
  // hot key resumes a paused script and stops a running one.
  ASSERT_TRUE(PressKeys("ctrl+F7"));
  ASSERT_TRUE(PressKeys("ctrl+F6"));
  ASSERT_TRUE(PressKeys("ctrl+F6"));
  EXPECT_TRUE(Eventually([&] { return Output("run.txt").find("exit 0") != std::string::npos; }))
      << Output("run.txt");
}

}  // namespace
}  // namespace kestrix::x11::testing

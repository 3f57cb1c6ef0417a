// kestrix-run on the X11 desktop: chosen with --desktop x11, and by default when a
// display is there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "xvfb_fixture.h"

namespace kestrix::x11::testing {
namespace {

namespace fs = std::filesystem;

// Runs kestrix-run as a separate process against the fixture's X server and checks its exit code,
// its output and the events a client window receives. Each test writes a script with Script and
// passes the returned path to Run, which hands the child a display name and the scratch directory.
// That directory carries the process id, so test processes running side by side do not share
// script.txt.
class X11CliTest : public X11Fixture {
 protected:
  void SetUp() override {
    X11Fixture::SetUp();
    dir_ = fs::temp_directory_path() / ("kestrix-x11-cli-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    X11Fixture::TearDown();
  }

  RunResult Run(const std::vector<std::string>& args, const std::string& display) {
    return RunKestrix(args, display, dir_.string());
  }

  // Each call overwrites the same script.txt, so a script must have run before the next one is
  // written. The temporary stream closes at the end of its statement, so the text is on disk
  // before the path is returned.
  std::string Script(const std::string& text = "get mouse_pos #x #y abs\r\nmsg #x #y\r\n") {
    fs::path script = dir_ / "script.txt";
    std::ofstream(script, std::ios::binary) << text << "end_script\r\n";
    return script.string();
  }

  fs::path dir_;
};

TEST_F(X11CliTest, ScriptsReadTheRealCursorWithTheOptionAndByDefault) {
  XWarpPointer(client_->display(), None, DefaultRootWindow(client_->display()), 0, 0, 0, 0, 123,
               45);
  // The child reads the pointer over its own connection, so the server must have handled the warp
  // before it starts.
  XSync(client_->display(), False);
  for (const std::vector<std::string>& desktop :
       {std::vector<std::string>{"--desktop", "x11"}, std::vector<std::string>{}}) {
    std::vector<std::string> args = desktop;
    for (const char* a : {"--lang", "en", "--line-delay", "0"}) args.push_back(a);
    args.push_back(Script());
    RunResult r = Run(args, display_);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "123 45\n") << (desktop.empty() ? "default" : "--desktop x11");
  }
}

TEST_F(X11CliTest, WithoutADisplayTheX11DesktopIsAUsageErrorAndTheDefaultIsSimulated) {
  RunResult r = Run({"--desktop", "x11", "--line-delay", "0", Script()}, "");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("DISPLAY"), std::string::npos) << r.err;
  // A display that is named but cannot be opened must be reported by its name.
  r = Run({"--desktop", "x11", "--line-delay", "0", Script()}, ":999");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find(":999"), std::string::npos) << r.err;
  // The empty simulated desktop has its cursor at the origin.
  r = Run({"--lang", "en", "--line-delay", "0", Script()}, "");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "0 0\n");
}

// Under Wine the client's X class is its executable's name: named on the command line, the
// script binds to it like to the client and clicks into it.
TEST_F(X11CliTest, AScriptBindsToTheClientByItsXClassAndClicksIntoIt) {
  Window game = client_->Create({.x = 100,
                                 .y = 50,
                                 .width = 200,
                                 .height = 150,
                                 .resName = "client.exe",
                                 .resClass = "client.exe",
                                 .title = "Ultima Online - Hero"});
  client_->Drain();
  // The script sets no work window, so only the class option can lead the click to this one.
  RunResult r = Run({"--desktop", "x11", "--client-class", "client.exe", "--line-delay", "0",
                     Script("left 10 20\r\n")},
                    display_);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::optional<XEvent> press = client_->WaitEvent(game, {ButtonPress});
  ASSERT_TRUE(press);
  // The server sets this flag on events sent with XSendEvent, so the click was posted, not made
  // with the real pointer.
  EXPECT_TRUE(press->xbutton.send_event);
  EXPECT_EQ(press->xbutton.button, 1u);
  // Relative to the window: its corner at 100,50 is not added, which would give 110,70.
  EXPECT_EQ(press->xbutton.x, 10);
  EXPECT_EQ(press->xbutton.y, 20);
  std::optional<XEvent> release = client_->WaitEvent(game, {ButtonRelease});
  ASSERT_TRUE(release);
  EXPECT_EQ(release->xbutton.x, 10);
}

}  // namespace
}  // namespace kestrix::x11::testing

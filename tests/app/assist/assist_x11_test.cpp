// The assistant panels on a real X server: a clicker's clicks as xev, a program no one
// here wrote, records them; and the client start running a real program from a folder
// with blanks in its path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/assist/clicker_row.h"
#include "app/assist/client_login.h"
#include "platform/host/posix/linux_processes.h"
#include "xvfb_fixture.h"
// Xlib's macro of that name would rename the login session's Status.
#undef Status

namespace kestrix::assist {
namespace {

namespace fs = std::filesystem;
using x11::testing::BackgroundProgram;
using x11::testing::Eventually;
using x11::testing::XevBlocks;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class AssistX11Test : public x11::testing::X11Fixture {
 protected:
  void SetUp() override {
    X11Fixture::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    folder_ = fs::temp_directory_path() / ("kestrix-assist-x11-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    std::string error;
    desktop_ = x11::X11Desktop::Open({.displayName = display_}, processes_, SystemClock(), error);
    ASSERT_NE(desktop_, nullptr) << error;
  }
  void TearDown() override {
    desktop_.reset();
    X11Fixture::TearDown();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  fs::path folder_;
  posix::LinuxProcessServices processes_;
};

TEST_F(AssistX11Test, AClickerRowsClicksArriveInXevOnceEachAtThePoint) {
  const fs::path log = folder_ / "xev.log";
  BackgroundProgram xev({"xev", "-geometry", "300x300+40+40"}, display_, log.string());
  if (!xev.started()) GTEST_SKIP() << "xev (x11-utils) is not installed";
  platform::Hwnd window = 0;
  ASSERT_TRUE(Eventually([&] {
    window = desktop_->FindWindow(std::nullopt, std::string("Event Tester"));
    return window != 0 && !XevBlocks(ReadText(log), "Expose").empty();
  }));
  // A sent left click, then a posted double left click, at client point 20, 30.
  RandomSource random;
  for (ClickKind kind : {ClickKind::Left, ClickKind::DoubleLeft}) {
    ClickerRow row(0);
    ClickerFields fields;
    fields.interval = "500";
    fields.clickKind = kind;
    int64_t first = 0;
    ASSERT_EQ(row.Start(fields, window, random, first), 0);
    const ClickerTick tick = row.Tick(fields, *desktop_, random, {20, 30});
    EXPECT_FALSE(tick.stopped);
  }
  // xev ends an event's block when the next one comes: a move elsewhere closes the last.
  ASSERT_TRUE(desktop_->PostMessage(window, platform::wm::kMouseMove, 0, (99 << 16) | 99));
  ASSERT_TRUE(Eventually([&] { return XevBlocks(ReadText(log), "ButtonRelease").size() >= 3; }))
      << ReadText(log);
  const std::string text = ReadText(log);
  const std::vector<std::string> presses = XevBlocks(text, "ButtonPress");
  const std::vector<std::string> releases = XevBlocks(text, "ButtonRelease");
  ASSERT_EQ(presses.size(), 3u) << text;
  ASSERT_EQ(releases.size(), 3u) << text;
  for (const std::vector<std::string>* events : {&presses, &releases}) {
    for (const std::string& event : *events) {
      EXPECT_NE(event.find(", (20,30),"), std::string::npos) << event;
      EXPECT_NE(event.find("button 1,"), std::string::npos) << event;
      EXPECT_NE(event.find("synthetic YES"), std::string::npos) << event;
    }
  }
}

// Stands for the window behind the start mode: the button stays down until the start
// releases it.
class StartSession : public LoginSession {
 public:
  bool ButtonDown() override { return down; }
  void ReleaseButton() override { down = false; }
  std::string Status(const platform::ProcessRef&) override { return ""; }
  void ShowMessage(int message) override {
    messages.push_back(message);
    down = false;
  }
  void StartFailed(uint32_t errorCode) override {
    startError = errorCode;
    down = false;
  }
  void RestartsSpent(int) override { down = false; }
  void BindWorkWindow(platform::Hwnd window, platform::ProcessRef process) override {
    bound = window;
    boundProcess = std::move(process);
  }
  platform::Hwnd PickedWindow() override { return 0; }

  bool down = true;
  std::vector<int> messages;
  uint32_t startError = 0;
  platform::Hwnd bound = 0;
  platform::ProcessRef boundProcess;
};

TEST_F(AssistX11Test, StartOnlyRunsTheProgramAtAPathWithBlanksAndBindsItsWindow) {
  // The program lies in "Game Client"; a program at the path's part before the blank
  // ("Game") would leave a mark if the path were split there.
  const fs::path programFolder = folder_ / "Game Client";
  fs::create_directories(programFolder);
  const fs::path program = programFolder / "client app";
  fs::copy_file(KESTRIX_TEST_CLIENT_PATH, program);
  const fs::path mark = folder_ / "split";
  {
    std::ofstream decoy(folder_ / "Game");
    decoy << "#!/bin/sh\ntouch '" << mark.string() << "'\n";
  }
  fs::permissions(folder_ / "Game", fs::perms::owner_all);

  // The started program finds the server through DISPLAY, which it inherits.
  const char* oldDisplay = std::getenv("DISPLAY");
  const std::string restore = oldDisplay ? oldDisplay : "";
  setenv("DISPLAY", display_.c_str(), 1);
  StartSession session;
  RunClientStart(*desktop_, {.program = program.string(), .startOnly = true}, session);
  if (restore.empty()) {
    unsetenv("DISPLAY");
  } else {
    setenv("DISPLAY", restore.c_str(), 1);
  }

  EXPECT_EQ(session.startError, 0u);
  EXPECT_TRUE(session.messages.empty());
  ASSERT_NE(session.bound, 0u);
  ASSERT_TRUE(session.boundProcess);
  EXPECT_EQ(desktop_->WindowProcessId(session.bound), session.boundProcess->ProcessId());
  EXPECT_EQ(desktop_->WindowText(session.bound), "Test client");
  EXPECT_FALSE(session.down);  // "SO": the button pops up without a click
  EXPECT_FALSE(fs::exists(mark));
  EXPECT_TRUE(desktop_->TerminateProcess(session.boundProcess, 0));
}

}  // namespace
}  // namespace kestrix::assist

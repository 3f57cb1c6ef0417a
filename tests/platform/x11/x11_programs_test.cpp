// Programs no one here wrote: xev logs what a script sends it, and xdotool finds the same
// windows by class as the desktop lists.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "xvfb_fixture.h"

namespace kestrix::x11::testing {
namespace {

namespace fs = std::filesystem;
using platform::Hwnd;

// The tests check the desktop against two independent programs, xev and xdotool, and skip when one
// is not installed. For xev, its output goes to a log file which is read whole on each poll and
// searched block by block for an event that has all the wanted parts. For xdotool, the window ids
// it prints are compared as a set with those the desktop lists for the same class.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// xev writes one block of lines per event, blocks apart by an empty line.
bool HasEvent(const std::string& log, const std::vector<std::string>& parts) {
  std::istringstream lines(log);
  std::string block, line;
  // The parts must all occur in one block. Otherwise "button 3" of one event and "synthetic YES"
  // of another could pass for a single event.
  auto matches = [&] {
    for (const std::string& part : parts) {
      if (block.find(part) == std::string::npos) return false;
    }
    return true;
  };
  while (std::getline(lines, line)) {
    if (!line.empty()) {
      block += line + "\n";
      continue;
    }
    if (matches()) return true;
    block.clear();
  }
  // The last block may have no empty line after it, as the log can be read while xev is still
  // writing.
  return matches();
}

class X11ProgramsTest : public X11Fixture {
 protected:
  void SetUp() override {
    X11Fixture::SetUp();
    // The process id keeps the logs of runs at the same time apart.
    log_ = fs::temp_directory_path() / ("kestrix-xev-" + std::to_string(getpid()) + ".log");
  }
  void TearDown() override {
    fs::remove(log_);
    X11Fixture::TearDown();
  }
  fs::path log_;
};

TEST_F(X11ProgramsTest, XevLogsPostedInputAsSyntheticAndSystemInputAsReal) {
  BackgroundProgram xev({"xev", "-geometry", "200x200+10+10"}, display_, log_.string());
  if (!xev.started()) GTEST_SKIP() << "xev (x11-utils) is not installed";
  Hwnd window = 0;
  // The title alone is not enough: the Expose line shows that xev is already handling events and
  // logging them.
  ASSERT_TRUE(Eventually([&] {
    window = desktop_->FindWindow(std::nullopt, std::string("Event Tester"));
    return window != 0 && HasEvent(ReadAll(log_), {"Expose event"});
  }));

  ASSERT_TRUE(desktop_->PostMessage(window, platform::wm::kLButtonDown, 1, Lparam(20, 30)));
  ASSERT_TRUE(desktop_->PostMessage(window, platform::wm::kChar, 'k', 1));
  // The point lies inside xev's window, which starts at 10, 10 and is 200 wide and high, so the
  // click below goes to it.
  desktop_->SetCursorPos(60, 70);
  desktop_->MouseEvent(0x0008 | 0x0010, 0, 0, 0);  // right button down and up
  // The release of button 3 is the last input made. Once it is logged the earlier events should be
  // too, and one copy of the log serves all the checks.
  ASSERT_TRUE(Eventually([&] {
    return HasEvent(ReadAll(log_), {"ButtonRelease", "button 3"});
  })) << ReadAll(log_);
  std::string log = ReadAll(log_);
  EXPECT_TRUE(HasEvent(log, {"ButtonPress event", "synthetic YES", ", (20,30),", "button 1"}))
      << log;
  // 6b is the character code of 'k' in hex, so the key event also types the right letter.
  EXPECT_TRUE(HasEvent(log, {"KeyPress event", "synthetic YES", "(6b) \"k\""})) << log;
  EXPECT_TRUE(HasEvent(log, {"ButtonPress event", "synthetic NO", "root:(60,70)", "button 3"}))
      << log;
}

TEST_F(X11ProgramsTest, XdotoolFindsTheWindowsTheDesktopLists) {
  Window a = client_->Create({.resName = "probe", .resClass = "XdoProbe"});
  Window b = client_->Create({.x = 300, .resName = "probe", .resClass = "XdoProbe"});
  std::string command = "DISPLAY=" + display_ + " xdotool search --class XdoProbe 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<Hwnd> found;
  unsigned long id = 0;
  while (fscanf(pipe, "%lu", &id) == 1) found.insert(id);
  int status = pclose(pipe);
  // The shell exits with 127 when it cannot find the command, which tells a missing program from a
  // search that found nothing.
  if (WEXITSTATUS(status) == 127) GTEST_SKIP() << "xdotool is not installed";
  std::set<Hwnd> listed;
  for (Hwnd window : desktop_->TopLevelWindows()) {
    if (desktop_->WindowClass(window) == "XdoProbe") listed.insert(window);
  }
  // Sets are compared because the order of the two listings does not matter here.
  EXPECT_EQ(found, (std::set<Hwnd>{a, b}));
  EXPECT_EQ(listed, found);
}

}  // namespace
}  // namespace kestrix::x11::testing

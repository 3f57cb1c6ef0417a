// Scripts run by kestrix-run against programs no one here wrote, on a server of their own
// under openbox: xterm types what reaches it into a file through `cat`, xev logs the
// events it receives, and xwininfo, xprop and xwd tell where windows are and what they
// show. Every check compares what those programs recorded with what the script asked.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "xvfb_fixture.h"

namespace kestrix::x11::testing {
namespace {

namespace fs = std::filesystem;
using platform::Hwnd;
using platform::Rect;

constexpr int kDeadlineMs = 20000;  // programs on a loaded machine take their time

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// A command's standard output.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

long Number(const std::string& text, const std::string& pattern) {
  std::smatch match;
  return std::regex_search(text, match, std::regex(pattern)) ? std::stol(match[1]) : -1;
}

// The pixels of a 24-bit BMP as 0xRRGGBB, top row first.
bool ReadBmp(const fs::path& path, int& width, int& height, std::vector<uint32_t>& pixels) {
  std::string data = ReadAll(path);
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
    return v;
  };
  if (data.size() < 54 || data.compare(0, 2, "BM") != 0 || u32(28) % 65536 != 24) return false;
  const uint32_t offset = u32(10);
  width = static_cast<int>(u32(18));
  const auto rawHeight = static_cast<int32_t>(u32(22));
  height = rawHeight < 0 ? -rawHeight : rawHeight;
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  if (data.size() < offset + stride * height) return false;
  pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const size_t row = offset + stride * static_cast<size_t>(rawHeight < 0 ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const unsigned char*>(&data[row + 3 * x]);
      pixels[static_cast<size_t>(y) * width + x] = (p[2] << 16) | (p[1] << 8) | p[0];
    }
  }
  return true;
}

// A rectangle of the screen as xwd reads it (a 32-bit TrueColor dump of the root window,
// least significant byte first), as 0xRRGGBB, top row first.
bool ReadXwdRoot(const std::string& display, const Rect& r, std::vector<uint32_t>& pixels) {
  std::string dump = Output("DISPLAY=" + display + " xwd -root -silent 2>/dev/null");
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(dump[at + i]);
    return v;
  };
  if (dump.size() < 100) return false;
  const uint32_t headerSize = u32(0), width = u32(16), height = u32(20), byteOrder = u32(28);
  const uint32_t bitsPerPixel = u32(44), bytesPerLine = u32(48), colours = u32(76);
  if (bitsPerPixel != 32 || byteOrder != 0) return false;
  const size_t start = headerSize + colours * 12;
  if (dump.size() < start + static_cast<size_t>(bytesPerLine) * height) return false;
  if (r.left < 0 || r.top < 0 || r.right > static_cast<int32_t>(width) ||
      r.bottom > static_cast<int32_t>(height)) {
    return false;
  }
  pixels.clear();
  for (int32_t y = r.top; y < r.bottom; ++y) {
    for (int32_t x = r.left; x < r.right; ++x) {
      const auto* p =
          reinterpret_cast<const unsigned char*>(&dump[start + y * bytesPerLine + x * 4]);
      pixels.push_back((p[2] << 16) | (p[1] << 8) | p[0]);
    }
  }
  return true;
}

class X11ConformanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<XvfbServer>();
    if (!server_->ok()) GTEST_SKIP() << "no X server for this test: " << server_->failure();
    display_ = server_->display();
    wm_ = std::make_unique<BackgroundProgram>(std::vector<std::string>{"openbox", "--sm-disable"},
                                              display_);
    if (!wm_->started()) GTEST_SKIP() << "openbox is not installed";
    client_ = std::make_unique<TestClient>(display_);
    ASSERT_NE(client_->display(), nullptr);
    ASSERT_TRUE(AwaitWindowManager(*client_)) << "openbox did not start";
    std::string error;
    desktop_ = X11Desktop::Open({.displayName = display_}, noProcesses_, SystemClock(), error);
    ASSERT_NE(desktop_, nullptr) << error;
    dir_ = fs::temp_directory_path() / ("kestrix-x11-conformance-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    programs_.clear();
    desktop_.reset();
    client_.reset();
    wm_.reset();
    server_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Starts a program; false when it is not installed.
  bool Start(const std::vector<std::string>& args, const std::string& output = "/dev/null") {
    programs_.push_back(std::make_unique<BackgroundProgram>(args, display_, output));
    return programs_.back()->started();
  }

  // An xterm titled title that accepts sent events and writes each line typed into it to
  // file; its window, once shown (0 when none shows within the deadline, or xterm is not
  // installed: xtermMissing_).
  Hwnd Xterm(const std::string& title, const fs::path& file, const std::string& geometry) {
    if (!Start({"xterm", "-xrm", "XTerm*allowSendEvents: true", "-T", title, "-geometry", geometry,
                "-e", "sh", "-c", "cat > '" + file.string() + "'"})) {
      xtermMissing_ = true;
      return 0;
    }
    Hwnd window = 0;
    Eventually(
        [&] {
          window = desktop_->FindWindow(std::nullopt, title);
          return window != 0 && desktop_->IsWindowVisible(window) && fs::exists(file);
        },
        kDeadlineMs);
    return window;
  }

  RunResult RunScript(const std::string& text) {
    fs::path script = dir_ / "script.txt";
    std::ofstream(script, std::ios::binary) << text << "end_script\r\n";
    return RunKestrix({"--desktop", "x11", "--lang", "en", "--line-delay", "0", script.string()},
                      display_, dir_.string());
  }

  std::string Tool(const std::string& command) {
    return Output("DISPLAY=" + display_ + " " + command + " 2>/dev/null");
  }

  // The window's frame on the screen, as xwininfo and the manager's frame extents give it.
  Rect FrameByXwininfo(Hwnd window) {
    std::string info = Tool("xwininfo -id " + std::to_string(window));
    std::string extents = Tool("xprop -id " + std::to_string(window) + " _NET_FRAME_EXTENTS");
    std::smatch m;
    long l = 0, r = 0, t = 0, b = 0;
    if (std::regex_search(extents, m, std::regex(R"(= (\d+), (\d+), (\d+), (\d+))"))) {
      l = std::stol(m[1]), r = std::stol(m[2]), t = std::stol(m[3]), b = std::stol(m[4]);
    }
    long x = Number(info, R"(Absolute upper-left X:\s+(-?\d+))");
    long y = Number(info, R"(Absolute upper-left Y:\s+(-?\d+))");
    long w = Number(info, R"(Width:\s+(\d+))"), h = Number(info, R"(Height:\s+(\d+))");
    return Rect{static_cast<int32_t>(x - l), static_cast<int32_t>(y - t),
                static_cast<int32_t>(x + w + r), static_cast<int32_t>(y + h + b)};
  }

  std::unique_ptr<XvfbServer> server_;
  std::string display_;
  std::unique_ptr<BackgroundProgram> wm_;
  std::vector<std::unique_ptr<BackgroundProgram>> programs_;
  std::unique_ptr<TestClient> client_;
  std::unique_ptr<X11Desktop> desktop_;
  NoProcessServices noProcesses_;
  fs::path dir_;
  bool xtermMissing_ = false;
};

// Posted: each character once (the key press types it, with the modifiers of the
// character message that follows), capitals included, also for send217's key-down of B
// without Shift and its character "B"; the Enter of say, which no key prints, ends the
// line. System input: the keys reach the focused xterm.
TEST_F(X11ConformanceTest, XtermGetsTypedLinesOnceByPostedAndBySystemInput) {
  const fs::path typed = dir_ / "typed.txt";
  Hwnd xterm = Xterm("Kestrix xterm", typed, "60x8+40+40");
  if (xtermMissing_) GTEST_SKIP() << "xterm is not installed";
  ASSERT_NE(xterm, 0u) << "xterm shows no window";
  const std::string window = std::to_string(xterm);

  RunResult r =
      RunScript("set workwindow " + window + "\r\nsend abc Def 123\r\nsend217 B\r\nsay Q\r\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Eventually([&] { return ReadAll(typed) == "abc Def 123BQ\n"; }, kDeadlineMs))
      << "xterm got \"" << ReadAll(typed) << "\"";

  ASSERT_TRUE(desktop_->SetForegroundWindow(xterm));
  ASSERT_TRUE(Eventually([&] { return desktop_->GetForegroundWindow() == xterm; }, kDeadlineMs));
  r = RunScript("sendex xy{enter}\r\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Eventually([&] { return ReadAll(typed) == "abc Def 123BQ\nxy\n"; }, kDeadlineMs))
      << "xterm got \"" << ReadAll(typed) << "\"";
}

// With no click delay (kestrix-run's default) the press and the release of each system
// click land at the point asked, although the cursor goes back at once.
TEST_F(X11ConformanceTest, XevLogsEverySystemClickPressedAndReleasedAtItsPoint) {
  const fs::path log = dir_ / "xev.log";
  if (!Start({"xev", "-geometry", "300x300+300+200"}, log.string())) {
    GTEST_SKIP() << "xev (x11-utils) is not installed";
  }
  Hwnd xev = 0;
  ASSERT_TRUE(Eventually(
      [&] {
        xev = desktop_->FindWindow(std::nullopt, std::string("Event Tester"));
        return xev != 0 && !XevBlocks(ReadAll(log), "Expose").empty();
      },
      kDeadlineMs));
  XWarpPointer(client_->display(), None, DefaultRootWindow(client_->display()), 0, 0, 0, 0, 5, 5);
  XSync(client_->display(), False);
  struct Click {
    const char* command;
    int button, x, y;
  } clicks[] = {{"kleft", 1, 20, 30},  {"kright", 3, 40, 50},  {"kleft", 1, 60, 70},
                {"kright", 3, 80, 90}, {"kleft", 1, 100, 110}, {"kleft", 1, 120, 130}};
  std::string script = "set workwindow " + std::to_string(xev) + "\r\n";
  for (const Click& c : clicks) {
    script +=
        std::string(c.command) + " " + std::to_string(c.x) + " " + std::to_string(c.y) + "\r\n";
  }
  RunResult r = RunScript(script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const size_t count = std::size(clicks);
  ASSERT_TRUE(Eventually([&] { return XevBlocks(ReadAll(log), "ButtonRelease").size() >= count; },
                         kDeadlineMs));
  std::string text = ReadAll(log);
  std::vector<std::string> presses = XevBlocks(text, "ButtonPress");
  std::vector<std::string> releases = XevBlocks(text, "ButtonRelease");
  ASSERT_EQ(presses.size(), count) << text;
  ASSERT_EQ(releases.size(), count) << text;
  for (size_t i = 0; i < count; ++i) {
    const Click& c = clicks[i];
    SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.x) + " " + std::to_string(c.y));
    const std::string point = ", (" + std::to_string(c.x) + "," + std::to_string(c.y) + "),";
    const std::string button = "button " + std::to_string(c.button) + ",";
    for (const std::string& event : {presses[i], releases[i]}) {
      EXPECT_NE(event.find(point), std::string::npos) << event;
      EXPECT_NE(event.find(button), std::string::npos) << event;
      EXPECT_NE(event.find("synthetic NO"), std::string::npos) << event;
    }
  }
}

// Both forms of the value place the frame's corner at the point: numbers apart by
// semicolons and by blanks, as the editor's hint writes them; a size of -1 keeps the size.
TEST_F(X11ConformanceTest, SetWindowPosPutsTheXtermFrameAtThePointInBothForms) {
  Hwnd xterm = Xterm("Kestrix placed", dir_ / "placed.txt", "40x6+30+30");
  if (xtermMissing_) GTEST_SKIP() << "xterm is not installed";
  ASSERT_NE(xterm, 0u) << "xterm shows no window";
  const std::string window = std::to_string(xterm);
  const Rect before = FrameByXwininfo(xterm);
  struct Case {
    std::string value;
    int32_t x, y;
  } cases[] = {{"100;100;-1;-1;" + window, 100, 100},
               {"200 150 -1 -1 " + window, 200, 150},
               {"  70   80  -1  -1  " + window, 70, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    RunResult r = RunScript("set windowpos " + c.value + "\r\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Rect frame;
    EXPECT_TRUE(Eventually(
        [&] {
          frame = FrameByXwininfo(xterm);
          return frame.left == c.x && frame.top == c.y;
        },
        kDeadlineMs))
        << "frame at " << frame.left << "," << frame.top;
    EXPECT_EQ(frame.Width(), before.Width());
    EXPECT_EQ(frame.Height(), before.Height());
  }
}

// printscreen of the xterm's handle and of the work window saves the window with its
// frame, pixel for pixel what xwd reads there; getwindow follows xwininfo's children and
// the manager's stacking list.
TEST_F(X11ConformanceTest, PrintscreenAndGetwindowOfAnXtermAgreeWithXwdXwininfoAndXprop) {
  Hwnd lower = Xterm("Kestrix lower", dir_ / "lower.txt", "30x5+500+400");
  if (xtermMissing_) GTEST_SKIP() << "xterm is not installed";
  ASSERT_NE(lower, 0u) << "xterm shows no window";
  Hwnd upper = Xterm("Kestrix upper", dir_ / "upper.txt", "40x6+60+60");
  ASSERT_NE(upper, 0u);
  ASSERT_TRUE(Eventually([&] { return desktop_->GetForegroundWindow() == upper; }, kDeadlineMs));
  const std::string window = std::to_string(upper);
  const fs::path byHandle = dir_ / "by-handle.bmp", byWork = dir_ / "work.bmp";
  RunResult r = RunScript("set workwindow " + window + "\r\nprintscreen " + window + " 0 0 0 0 " +
                          byHandle.string() + "\r\nmsg errorlevel\r\nprintscreen 1 0 0 0 0 " +
                          byWork.string() + "\r\nmsg errorlevel\r\n" + "set #c getwindow (" +
                          window + " child)\r\nset #f getwindow (" + window +
                          " first)\r\nset #n getwindow (" + window + " next)\r\nmsg #c #f #n\r\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;

  if (Output("command -v xwd").empty()) GTEST_SKIP() << "xwd (x11-apps) is not installed";
  const Rect frame = FrameByXwininfo(upper);
  std::vector<uint32_t> screen;
  ASSERT_TRUE(ReadXwdRoot(display_, frame, screen)) << "xwd cannot be read";
  for (const fs::path& picture : {byHandle, byWork}) {
    SCOPED_TRACE(picture.filename().string());
    int width = 0, height = 0;
    std::vector<uint32_t> saved;
    ASSERT_TRUE(ReadBmp(picture, width, height, saved));
    EXPECT_EQ(width, frame.Width());
    EXPECT_EQ(height, frame.Height());
    EXPECT_TRUE(saved == screen) << "the picture differs from what xwd reads";
  }

  std::istringstream lines(r.out);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(first, "0");
  EXPECT_EQ(second, "0");
  unsigned long child = 0, top = 0, next = 0;
  std::string third;
  std::getline(lines, third);
  ASSERT_EQ(std::sscanf(third.c_str(), "%lu %lu %lu", &child, &top, &next), 3) << r.out;
  std::string children = Tool("xwininfo -children -id " + window);
  EXPECT_EQ(Number(children, R"((\d+) child)"), 1) << children;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(children, m, std::regex(R"(child(?:ren)?:\s+0x([0-9a-f]+))")));
  EXPECT_EQ(child, std::stoul(m[1], nullptr, 16));
  // The stacking list is bottom first: the upper xterm is last, the lower one just below.
  std::string stacking = Tool("xprop -root _NET_CLIENT_LIST_STACKING");
  std::vector<unsigned long> ids;
  const std::regex id("0x([0-9a-f]+)");
  for (std::sregex_iterator it(stacking.begin(), stacking.end(), id), end; it != end; ++it) {
    ids.push_back(std::stoul((*it)[1], nullptr, 16));
  }
  ASSERT_GE(ids.size(), 2u) << stacking;
  EXPECT_EQ(top, ids.back());
  EXPECT_EQ(top, upper);
  EXPECT_EQ(next, ids[ids.size() - 2]);
  EXPECT_EQ(next, lower);
}

// A flash is one blink: the urgency hint is set, then taken back (xprop confirms).
TEST_F(X11ConformanceTest, FlashSetsTheUrgencyHintAndTakesItBack) {
  Hwnd xterm = Xterm("Kestrix flashed", dir_ / "flashed.txt", "30x5+40+40");
  if (xtermMissing_) GTEST_SKIP() << "xterm is not installed";
  ASSERT_NE(xterm, 0u) << "xterm shows no window";
  // Read in this process: the hint is set for a second only.
  auto urgent = [&] {
    XWMHints* hints = XGetWMHints(client_->display(), xterm);
    bool set = hints && (hints->flags & XUrgencyHint);
    if (hints) XFree(hints);
    return set;
  };
  ASSERT_FALSE(urgent());
  ASSERT_TRUE(desktop_->FlashWindow(xterm));
  EXPECT_TRUE(Eventually(urgent, kDeadlineMs));
  EXPECT_TRUE(Eventually([&] { return !urgent(); }, kDeadlineMs)) << "the hint stays set";
  EXPECT_EQ(Tool("xprop -id " + std::to_string(xterm) + " WM_HINTS").find("urgency"),
            std::string::npos);
}

}  // namespace
}  // namespace kestrix::x11::testing

// printscreen run as scripts through the real runner on the simulated desktop: the
// corrections of the rectangle, the sources, the file type chosen by the path, and
// errorlevel with no file left behind when a step fails.
#include "window/screenshot_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "../engine/engine_harness.h"
#include "engine/command_table.h"
#include "folder_names.h"
#include "picture_readers.h"
#include "window/screenshot.h"

namespace kestrix::window {
namespace {

using kestrix::testing::Names;

namespace fs = std::filesystem;
using kestrix::testing::DecodedPicture;
using kestrix::testing::EngineHarness;

constexpr uint32_t kBlue = 0xFF0000, kYellow = 0x00FFFF, kGrey = 0x808080;
constexpr platform::Hwnd kWork = 1001;

// The work window (a blue frame around a yellow client area, 64 x 64) lies partly under
// another window; the screen is grey.
const std::string kScenario = R"({
  "screen": {"width": 200, "height": 100, "color": 8421504},
  "windows": [
    {"handle": 2001, "title": "Cover", "rect": [0, 0, 40, 40], "color": 255},
    {"handle": 1001, "title": "Client", "rect": [20, 20, 84, 84], "client": [16, 16, 48, 48],
     "color": 16711680, "boxes": [[0, 0, 32, 32, 65535]]}
  ]
})";

// "say" records the runner's errorlevel.
std::mutex levelsMutex;
std::vector<int64_t> levels;
void RecordErrorLevel(TScanThread& runner) {
  std::lock_guard lock(levelsMutex);
  levels.push_back(runner.ErrorLevel);
}

class PrintScreenTest : public ::testing::Test {
 protected:
  PrintScreenTest() : h(true, kScenario) {}
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("kestrix_printscreen_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    h.options.SetProgramFolder(folder.string());
    RegisterScreenshotCommands(h.commands);
    h.commands[static_cast<size_t>(CommandIndex("say"))] = RecordErrorLevel;
    h.Runner(0).WorkWindow = kWork;
    std::lock_guard lock(levelsMutex);
    levels.clear();
  }
  void TearDown() override { fs::remove_all(folder); }

  // Runs the lines, each followed by "say", and gives the errorlevel after each.
  std::vector<int64_t> Run(const std::vector<std::string>& lines) {
    std::vector<std::string> script;
    for (const std::string& line : lines) {
      script.push_back(line);
      script.push_back("say");
    }
    script.push_back("end_script");
    EXPECT_TRUE(h.Start(std::move(script)));
    EXPECT_TRUE(h.WaitIdle());
    std::lock_guard lock(levelsMutex);
    return levels;
  }
  DecodedPicture Read(const std::string& name) {
    const std::string bytes = kestrix::testing::ReadFileBytes(folder / name);
    return bytes.starts_with("BM") ? kestrix::testing::ReadBmp24(bytes)
                                   : kestrix::testing::DecodeJpeg(bytes);
  }

  EngineHarness h;
  fs::path folder;
};

TEST(CorrectArea, SizesAndPlacesAreCorrectedInTurn) {
  struct Case {
    CaptureArea asked, corrected;
  };
  // A source of 64 x 48 on a screen of 100 x 50.
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 0, 64, 48}},            // 0: the rest of the source
      {{10, 5, 20, 10}, {10, 5, 20, 10}},        // fits: kept
      {{10, 5, 60, 50}, {10, 5, 54, 43}},        // does not fit: the rest of the source
      {{10, 5, -30, -20}, {10, 5, -30, -20}},    // negative sizes are kept (nothing to copy)
      {{10, 5, -300, -120}, {10, 5, 100, 50}},   // beyond twice the screen: the screen's size
      {{-5, -1, 0, 0}, {100, 50, 69, 49}},       // below 0: the screen's size
      {{201, 101, 4, 4}, {100, 50, -137, -53}},  // beyond twice the screen likewise
  };
  for (const Case& c : cases) {
    const CaptureArea a = CorrectArea(c.asked, 64, 48, 100, 50);
    EXPECT_EQ(a.x, c.corrected.x);
    EXPECT_EQ(a.y, c.corrected.y);
    EXPECT_EQ(a.width, c.corrected.width) << c.asked.x << " " << c.asked.width;
    EXPECT_EQ(a.height, c.corrected.height) << c.asked.y << " " << c.asked.height;
  }
}

TEST_F(PrintScreenTest, ZeroSizesSaveTheWholeScreen) {
  platform::Image screen;
  ASSERT_TRUE(h.desktop().CaptureScreen(h.desktop().ScreenRect(), screen));
  EXPECT_EQ(Run({"printscreen 0 0 0 0 0 whole.bmp"}), std::vector<int64_t>{0});
  const DecodedPicture p = Read("whole.bmp");
  ASSERT_TRUE(p.ok) << p.error;
  ASSERT_EQ(p.width, 200);
  ASSERT_EQ(p.height, 100);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) ASSERT_EQ(p.At(x, y), platform::BgraToColor(screen.At(x, y)));
  }
}

// Window 1 is the work window, captured with its frame although another window covers
// part of it; a path that ends in ".JPG" gets a JPEG.
TEST_F(PrintScreenTest, TheWorkWindowWithItsFrameAsJpeg) {
  EXPECT_EQ(Run({"printscreen 1 0 0 0 0 work.JPG"}), std::vector<int64_t>{0});
  const DecodedPicture p = Read("work.JPG");
  ASSERT_TRUE(p.ok) << p.error;
  ASSERT_EQ(p.width, 64);
  ASSERT_EQ(p.height, 64);
  EXPECT_TRUE(kestrix::testing::NearColor(p.At(3, 3), kBlue, 16));
  EXPECT_TRUE(kestrix::testing::NearColor(p.At(32, 32), kYellow, 16));
}

TEST_F(PrintScreenTest, TheJpegQualityOfTheOptionsIsUsed) {
  h.options.jpegQuality = 30;
  EXPECT_EQ(Run({"printscreen 0 0 0 0 0 q.jpg"}), std::vector<int64_t>{0});
  platform::Image screen;
  ASSERT_TRUE(h.desktop().CaptureScreen(h.desktop().ScreenRect(), screen));
  EXPECT_EQ(kestrix::testing::ReadFileBytes(folder / "q.jpg"), EncodeJpeg(screen, 30).value());
}

// A rectangle of a window given by its handle, placed within its frame; other
// extensions and blanks in the path are kept as written, with BMP data.
TEST_F(PrintScreenTest, ARectangleOfAWindowByHandleUnderAPathWithBlanks) {
  EXPECT_EQ(Run({"printscreen 1001 14 14 4 3 my shot.png"}), std::vector<int64_t>{0});
  const DecodedPicture p = Read("my shot.png");
  ASSERT_TRUE(p.ok) << p.error;
  ASSERT_EQ(p.width, 4);
  ASSERT_EQ(p.height, 3);
  // Columns 14 and 15 are frame, 16 and 17 the client area; rows likewise from 16.
  EXPECT_EQ(p.At(0, 0), kBlue);
  EXPECT_EQ(p.At(3, 0), kBlue);
  EXPECT_EQ(p.At(2, 2), kYellow);
}

// Every word of the line is substituted, the fifth and the path too.
TEST_F(PrintScreenTest, VariablesStandForEveryParameter) {
  std::vector<int64_t> got =
      Run({"set #w 4", "set #h 3", "set $name var shot.bmp", "printscreen 0 150 80 #w #h $name"});
  EXPECT_EQ(got.back(), kPrintScreenSaved);
  const DecodedPicture p = Read("var shot.bmp");
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.width, 4);
  EXPECT_EQ(p.height, 3);
}

// Only the part of the rectangle that lies on the source is saved.
TEST_F(PrintScreenTest, APartlyOutsideRectangleKeepsThePartOnTheSource) {
  // Width -1000 becomes the screen's width, which runs past the window's right edge.
  EXPECT_EQ(Run({"printscreen 1 60 0 -1000 2 edge.bmp"}), std::vector<int64_t>{0});
  const DecodedPicture p = Read("edge.bmp");
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.width, 4);
  EXPECT_EQ(p.height, 2);
  EXPECT_EQ(p.At(0, 0), kBlue);
}

TEST_F(PrintScreenTest, FailuresSetErrorLevelAndLeaveNoFile) {
  const std::string tooLong(256, 'n');
  std::ofstream(folder / "plain") << "a file, not a folder";
  const std::vector<int64_t> got = Run({
      "printscreen 0 0 0 0 0 absent/x.bmp",     // no such folder
      "printscreen 0 0 0 0 0 plain/x.bmp",      // a file where the folder should be
      "printscreen 77 0 0 0 0 nowindow.bmp",    // no such window
      "printscreen 0 250 0 0 0 outside.bmp",    // nothing of the rectangle on the screen
      "printscreen 0 0 0 10 -5 negative.bmp",   // a negative height copies nothing
      "printscreen 0 0 0 0 0",                  // no path
      "printscreen 0 0 0 0 0 " + tooLong,       // a path over 255 characters
      "printscreen abc 150 80 2 2 screen.bmp",  // a window that is no number: the screen
  });
  EXPECT_EQ(got, (std::vector<int64_t>{kPrintScreenNotWritten, kPrintScreenNotWritten,
                                       kPrintScreenNotCaptured, kPrintScreenNotCaptured,
                                       kPrintScreenNotCaptured, kPrintScreenBadPath,
                                       kPrintScreenBadPath, kPrintScreenSaved}));
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"plain", "screen.bmp"}));
  EXPECT_EQ(Read("screen.bmp").At(1, 1), kGrey);
}

// The picture goes to a new file that is renamed over the old one: a second name of the
// old file (a hard link) keeps the old content, which a write in place would change. A
// failed capture leaves the old file as it was.
TEST_F(PrintScreenTest, AnOldFileIsReplacedByRenameNotOverwritten) {
  std::ofstream(folder / "shot.bmp") << "old";
  fs::create_hard_link(folder / "shot.bmp", folder / "link.bmp");
  EXPECT_EQ(Run({"printscreen 77 0 0 0 0 shot.bmp", "printscreen 0 0 0 2 2 shot.bmp"}),
            (std::vector<int64_t>{kPrintScreenNotCaptured, kPrintScreenSaved}));
  EXPECT_EQ(kestrix::testing::ReadFileBytes(folder / "link.bmp"), "old");
  EXPECT_TRUE(Read("shot.bmp").ok);
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"link.bmp", "shot.bmp"}));
}

TEST_F(PrintScreenTest, ACoordinateThatIsNoNumberStopsTheScript) {
  Run({"printscreen 0 x 0 0 0 never.bmp"});
  EXPECT_TRUE(h.Runner(0).EndedWithError());
  EXPECT_EQ(Names(folder), std::vector<std::string>{});
}

}  // namespace
}  // namespace kestrix::window

// The screenshot hot key on the simulated desktop: the names it gives, what it captures
// for each choice, the files it writes (read back by the tests' own decoders) and what
// it leaves behind when a step fails.
#include "window/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/cp1251.h"
#include "folder_names.h"
#include "picture_readers.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_desktop.h"

namespace kestrix::window {
namespace {

using kestrix::testing::Names;

namespace fs = std::filesystem;
using testing::DecodedPicture;
using testing::DecodeJpeg;
using testing::NearColor;
using testing::ReadBmp24;
using testing::ReadFileBytes;

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF;
// These handles must match the ones in the scenario text below. The kTooWide window is 70000
// pixels wide, more than a JPEG from libjpeg can hold.
constexpr platform::Hwnd kWork = 1001, kForeground = 2001, kTooWide = 3001;
constexpr std::time_t k050307080809 = 1772694489;     // 5 March 2026, 07:08:09 UTC
constexpr std::time_t kYearsLastSecond = 1798761599;  // 31 December 2026, 23:59:59 UTC

// The work window: a blue frame around a yellow client area, 64 x 64 in all. The
// foreground window: a red frame around a green client area, 64 x 32. Colours are script
// colour numbers (16776960 is yellow, 16711680 blue).
const std::string kScenario = R"({
  "screen": {"width": 128, "height": 128, "color": 8421504},
  "foreground": 2001,
  "windows": [
    {"handle": 2001, "title": "Notes", "rect": [64, 0, 128, 32], "client": [8, 8, 56, 24],
     "color": 255, "boxes": [[0, 0, 48, 16, 65280]]},
    {"handle": 1001, "title": "Client", "rect": [0, 40, 64, 104], "client": [16, 16, 48, 48],
     "color": 16711680, "boxes": [[0, 0, 32, 32, 65535]]},
    {"handle": 3001, "title": "Ribbon", "rect": [0, 126, 70000, 128], "color": 0}
  ]
})";

sim::Scenario LoadScenario() {
  sim::ScenarioResult result = sim::ParseScenario(kScenario);
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot stand in
  // a function that gives one back.
  EXPECT_TRUE(result.ok) << result.error;
  return result.scenario;
}

// Gives each test its own simulated desktop, its own empty folder and default settings that point
// to it, so that moved windows and written files do not reach the next test.
class ScreenshotTest : public ::testing::Test {
 protected:
  ScreenshotTest() : desktop(LoadScenario()) {}
  void SetUp() override {
#ifdef _WIN32
    _putenv_s("TZ", "UTC");
#else
    setenv("TZ", "UTC", 1);
#endif
    // Makes the C library take up the new TZ value. Dated names are built from local time, and the
    // names expected below are written in UTC.
    tzset();
    folder = fs::temp_directory_path() /
             ("kestrix_shots_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was broken off may have left pictures here, and those would shift the numbers
    // that the tests expect.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The closing separator matters: FolderPart drops what follows the last one, so without it the
    // pictures would go to the parent folder.
    settings.folder = folder.string() + "/";
  }
  void TearDown() override { fs::remove_all(folder); }

  // The temporary stream closes at the end of the statement, so the file exists before the next
  // call looks at the folder.
  void Touch(const std::string& name) { std::ofstream(folder / name) << "x"; }
  // The fixed default time keeps dated names the same in each run.
  ScreenshotResult Take(platform::Hwnd work = 0, std::time_t now = k050307080809) {
    return TakeScreenshot(desktop, settings, work, "", now);
  }
  DecodedPicture Read(const std::string& name) {
    const std::string bytes = ReadFileBytes(folder / name);
    // The extension picks the decoder, so BMP data saved under a .jpg name fails to decode instead
    // of passing unnoticed.
    return name.ends_with(".jpg") ? DecodeJpeg(bytes) : ReadBmp24(bytes);
  }

  sim::SimDesktop desktop;
  fs::path folder;
  ScreenshotSettings settings;
};

TEST_F(ScreenshotTest, NumberedNamesFollowTheLargestPictureNumber) {
  struct Case {
    std::vector<std::string> files;
    std::string next;
  };
  // A file counts when its name starts with "pic" in any case and digits alone follow up to the
  // first dot. The next number is the largest plus one, gaps stay unfilled, and three digits are
  // the least: 12 gives 013, while 999 gives 1000.
  const Case cases[] = {
      {{}, "Pic001"},
      {{"pic009.bmp", "PIC012.jpg"}, "Pic013"},
      {{"Pic999.bmp"}, "Pic1000"},
      {{"pic7.x.bmp", "pic5"}, "Pic008"},  // the digits end at the first dot; no dot: none
      {{"picture.bmp", "pic12a.bmp", "pic.bmp", "notpic50.bmp"}, "Pic001"},
      {{"pic99999999999.bmp", "pic2.bmp"}, "Pic003"},  // too large to count
  };
  for (const Case& c : cases) {
    // The next name depends on what the folder holds, so each case starts from an empty one.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const std::string& f : c.files) Touch(f);
    EXPECT_EQ(NextNumberedName(settings.folder), settings.folder + c.next) << c.next;
  }
  // A missing folder gives no name at all, which sets it apart from an empty folder, where the
  // answer is Pic001.
  EXPECT_FALSE(NextNumberedName(settings.folder + "absent/"));
}

TEST_F(ScreenshotTest, DatedNamesStepASecondPastTakenNames) {
  const std::string base = settings.folder + "Pic";
  EXPECT_EQ(NextDatedName(settings.folder, k050307080809), base + "05.03_07.08.09");
  Touch("Pic05.03_07.08.09.jpg");
  Touch("Pic05.03_07.08.10.bmp");
  Touch("Pic05.03_07.08.11.png");  // not a picture name this program writes
  // Seconds 09 and 10 are taken, one as .jpg and one as .bmp, so either extension blocks a name
  // whatever format is about to be saved. The .png does not, and 11 is free.
  EXPECT_EQ(NextDatedName(settings.folder, k050307080809), base + "05.03_07.08.11");
  Touch("Pic31.12_23.59.59.bmp");
  // The step is made in time, not in the text: one second past the end of the year changes the
  // day, the month and the clock together. The year is not part of the name.
  EXPECT_EQ(NextDatedName(settings.folder, kYearsLastSecond), base + "01.01_00.00.00");
  EXPECT_FALSE(NextDatedName(settings.folder + "absent/", k050307080809));
}

TEST_F(ScreenshotTest, FolderPartEndsAtTheLastSeparator) {
  EXPECT_EQ(FolderPart("C:\\shots\\"), "C:\\shots\\");
  EXPECT_EQ(FolderPart("C:\\shots\\x"), "C:\\shots\\");
  // A drive colon ends the folder part as well, and with no separator at all the part is empty.
  EXPECT_EQ(FolderPart("C:shots"), "C:");
  EXPECT_EQ(FolderPart("shots"), "");
}

TEST(ScreenshotSettingsTest, TheSettingsFileNumbersOfTheSources) {
  using S = ScreenshotSource;
  EXPECT_EQ(SourceFromScreenType(2, S::WholeScreen), S::WorkWindow);
  EXPECT_EQ(SourceFromScreenType(4, S::WholeScreen), S::ActiveWindow);
  // Other numbers, the whole screen's 1 and sums among them, keep the form's choice.
  for (int64_t other : {0, 1, 3, 6, -2}) {
    EXPECT_EQ(SourceFromScreenType(other, S::ActiveWindow), S::ActiveWindow) << other;
  }
  for (S s : {S::WholeScreen, S::WorkWindow, S::ActiveWindow}) {
    // The number 1 is not recognised on reading, so the whole screen survives the round trip only
    // because it is also the fallback passed here.
    EXPECT_EQ(SourceFromScreenType(ScreenTypeOf(s), S::WholeScreen), s);
  }
  EXPECT_EQ(ScreenTypeOf(S::WholeScreen), 1);
  EXPECT_EQ(ClosedFolderText("C:\\shots"), "C:\\shots\\");
  // A closing backslash that is already there is not doubled.
  EXPECT_EQ(ClosedFolderText("C:\\shots\\"), "C:\\shots\\");
}

TEST_F(ScreenshotTest, WholeScreenIsSavedPixelForPixelAsNumberedBmps) {
  // The reference comes straight from the desktop, and nothing moves before the shot is taken, so
  // the two must agree in each pixel.
  platform::Image screen;
  ASSERT_TRUE(desktop.CaptureScreen(desktop.ScreenRect(), screen));
  ScreenshotResult first = Take();
  ASSERT_EQ(first.status, ScreenshotStatus::Saved);
  EXPECT_EQ(first.path, settings.folder + "Pic001.bmp");
  const DecodedPicture p = Read("Pic001.bmp");
  ASSERT_TRUE(p.ok) << p.error;
  ASSERT_EQ(p.width, 128);
  ASSERT_EQ(p.height, 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) ASSERT_EQ(p.At(x, y), platform::BgraToColor(screen.At(x, y)));
  }
  // The first picture is now in the folder, so the same call moves on to the next number and
  // overwrites nothing.
  EXPECT_EQ(Take().path, settings.folder + "Pic002.bmp");
  // The full list also shows that no temporary file stayed behind.
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"Pic001.bmp", "Pic002.bmp"}));
}

// A window is captured whole, frame included, also where another window covers it.
TEST_F(ScreenshotTest, EachChoiceCapturesItsWindowWithTheFrame) {
  struct Case {
    ScreenshotSource source;
    platform::Hwnd work;
    int width, height;
    uint32_t frame, client;
  };
  const Case cases[] = {
      {ScreenshotSource::WorkWindow, kWork, 64, 64, kBlue, kYellow},
      {ScreenshotSource::WorkWindow, 0, 64, 32, kRed, kGreen},  // no work window: foreground
      {ScreenshotSource::ActiveWindow, kWork, 64, 32, kRed, kGreen},
  };
  settings.format = ImageFormat::Jpeg;
  // Now covers screen rows 40 to 71, the upper half of the work window. Its pixel (2, 2) lies at
  // screen (2, 42), beneath the red frame, so blue there proves that the window itself was
  // captured and not the screen area.
  desktop.SetWindowPos(kForeground, platform::swp::kTop, 0, 40, 64, 32, 0);  // over the work window
  for (const Case& c : cases) {
    settings.source = c.source;
    // Emptied for each case, so that the name is Pic001 each time.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const ScreenshotResult r = Take(c.work);
    ASSERT_EQ(r.status, ScreenshotStatus::Saved);
    ASSERT_EQ(r.path, settings.folder + "Pic001.jpg");
    const DecodedPicture p = Read("Pic001.jpg");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    // Near the corner lies the frame and at the centre the client area, so a capture without the
    // frame would fail the first check. JPEG needs the tolerance.
    EXPECT_TRUE(NearColor(p.At(2, 2), c.frame, 16));
    EXPECT_TRUE(NearColor(p.At(c.width / 2, c.height / 2), c.client, 16));
  }
}

TEST_F(ScreenshotTest, TheJpegQualitySettingIsUsed) {
  settings.format = ImageFormat::Jpeg;
  settings.jpegQuality = 20;
  ASSERT_EQ(Take().status, ScreenshotStatus::Saved);
  platform::Image screen;
  ASSERT_TRUE(desktop.CaptureScreen(desktop.ScreenRect(), screen));
  // Encoding the same picture with the same quality gives the same bytes, so a different quality
  // would show here.
  EXPECT_EQ(ReadFileBytes(folder / "Pic001.jpg"), EncodeJpeg(screen, 20).value());
}

TEST_F(ScreenshotTest, DatedAndRelativeFoldersNameTheFile) {
  fs::create_directories(folder / "sub");
  // The text after the last separator is dropped, and the relative "sub" is placed under the
  // folder passed as the fourth argument. The backslash has to work as a separator on each
  // platform.
  settings.folder = "sub\\ignored part";
  settings.dated = true;
  const ScreenshotResult r = TakeScreenshot(desktop, settings, 0, folder.string(), k050307080809);
  ASSERT_EQ(r.status, ScreenshotStatus::Saved);
  EXPECT_TRUE(fs::exists(folder / "sub" / "Pic05.03_07.08.09.bmp"));
}

TEST_F(ScreenshotTest, AFailedStepSavesNothing) {
  struct Case {
    const char* what;
    std::string folder;
    ScreenshotSource source;
    platform::Hwnd work;
    ImageFormat format;
    ScreenshotStatus status;
  };
  const std::string here = folder.string() + "/";
  // Each row breaks a different step, in the order in which a shot is made: finding a name,
  // capturing, saving. The last window can be captured, and its width stops it only in the JPEG
  // encoder.
  const Case cases[] = {
      {"missing folder", here + "absent/", ScreenshotSource::WholeScreen, 0, ImageFormat::Bmp,
       ScreenshotStatus::NoName},
      {"no such window", here, ScreenshotSource::WorkWindow, 999, ImageFormat::Bmp,
       ScreenshotStatus::CaptureFailed},
      {"too wide for JPEG", here, ScreenshotSource::WorkWindow, kTooWide, ImageFormat::Jpeg,
       ScreenshotStatus::SaveFailed},
  };
  for (const Case& c : cases) {
    settings.folder = c.folder;
    settings.source = c.source;
    settings.format = c.format;
    EXPECT_EQ(Take(c.work).status, c.status) << c.what;
    // Covers partial and temporary files, and in the first case also shows that the missing folder
    // was not created.
    EXPECT_TRUE(fs::is_empty(folder)) << c.what;
    // Each of these failures must have a text to show to the user.
    EXPECT_FALSE(ScreenshotFailureText(c.status).empty());
  }
}

}  // namespace
}  // namespace kestrix::window

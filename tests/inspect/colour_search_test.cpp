// color and findcolor against a simulated work window with a frame, partly covered by a
// black window.
#include <gtest/gtest.h>

#include "base/cp1251.h"
#include "base/script_error.h"
#include "inspect_fixture.h"

namespace kestrix::testing {
namespace {

// Screen 640 x 480 filled with colour 1. The work window 1001 spans 100, 50 to 500, 350;
// its client area starts 4, 24 inside it (screen 104, 74) and is grey. Window 2002,
// black, covers screen 300, 300 to 360, 340, hiding the yellow pixel at client 200, 230.
constexpr const char* kScenario = R"({
  "screen": {"width": 640, "height": 480, "color": 1},
  "windows": [
    {"handle": 2002, "class": "Cover", "rect": [300, 300, 360, 340], "color": 0},
    {"handle": 1001, "class": "Ultima Online", "rect": [100, 50, 500, 350],
     "client": [4, 24, 396, 296], "color": 8421504,
     "pixels": [[10, 15, 84235], [50, 15, 84235], [20, 40, 84235],
                [10, 60, 6604800], [20, 60, 84747], [30, 60, 86283], [40, 60, 84748],
                [10, 80, 8089949], [20, 80, 9011051], [30, 80, 8089948], [40, 80, 9074788],
                [50, 80, 8550500],
                [200, 230, 65535], [60, 100, 0]]}]
})";

class ColourSearchTest : public InspectTest {
 protected:
  ColourSearchTest() : InspectTest(kScenario, 1001) {}
};

struct Case {
  const char* call;
  const char* result;
  Rows rows;
};

TEST_F(ColourSearchTest, FindColorCases) {
  const Case cases[] = {
      // exactly the one point of a one-point rectangle
      {"findcolor (10 15 10 15 1 1 84235 %a)", "1", {{"10", "15", "84235"}}},
      // no steps: every point, rows from the top
      {"findcolor (0 0 99 99 84235 %a)",
       "3",
       {{"10", "15", "84235"}, {"50", "15", "84235"}, {"20", "40", "84235"}}},
      // a count stops the scan
      {"findcolor (0 0 99 99 84235 %a 2 2)", "2", {{"10", "15", "84235"}, {"50", "15", "84235"}}},
      {"findcolor (0 0 99 99 84235 %a 2 0)", "0", {}},
      // steps: only the points of the grid from the first corner
      {"findcolor (5 5 99 99 5 10 84235 %a)", "2", {{"10", "15", "84235"}, {"50", "15", "84235"}}},
      {"findcolor (0 0 99 99 20 20 84235 %a)", "1", {{"20", "40", "84235"}}},
      // misses; a number beyond 24 bits is no pixel's colour, whatever its low bytes
      {"findcolor (0 0 99 99 84236 %a)", "0", {}},
      {"findcolor (0 0 99 99 16861451 %a)", "0", {}},
      {"findcolor (0 0 99 99 (16861451) %a 2 -1 99)", "0", {}},
      // a list: one colour, a red channel of 0, a box of channels
      {"findcolor (0 60 99 60 (84235, R(0), R(11)+G(73-80)+B(1)) %a)",
       "2",
       {{"10", "60", "6604800"}, {"20", "60", "84747"}}},
      // two colours joined by "-" span a box
      {"findcolor (0 60 99 60 (84747-86283) %a)",
       "2",
       {{"20", "60", "84747"}, {"30", "60", "86283"}}},
      // deviation 3 widens a listed colour by 7 on each side of each channel...
      {"findcolor (0 80 99 80 (8550500) %a 2 -1 3)",
       "3",
       {{"10", "80", "8089949"}, {"20", "80", "9011051"}, {"50", "80", "8550500"}}},
      // ...and a single colour not at all
      {"findcolor (0 80 99 80 8550500 %a 2 -1 3)", "1", {{"50", "80", "8550500"}}},
      {"findcolor (0 80 99 80 (8550500) %a 2 -1 2)", "1", {{"50", "80", "8550500"}}},
      // screen coordinates, read point by point or captured
      {"findcolor (104 74 154 89 84235 %a 1 -1 -1 abs)",
       "2",
       {{"114", "89", "84235"}, {"154", "89", "84235"}}},
      {"findcolor (104 74 154 89 84235 %a abs)",
       "2",
       {{"114", "89", "84235"}, {"154", "89", "84235"}}},
      {"findcolor (0 0 99 99 84235 %a 1 1)", "1", {{"10", "15", "84235"}}},
      // the covered pixel is only seen through the window's own capture, whose
      // coordinates include the frame; found points are reported in the client area, or
      // on the screen with abs
      {"findcolor (0 0 391 271 65535 %a)", "0", {}},
      {"findcolor (0 0 399 299 65535 %a 1001)", "1", {{"200", "230", "65535"}}},
      {"findcolor (0 0 399 299 65535 %a 1001 abs)", "1", {{"304", "304", "65535"}}},
      // only the part of the rectangle on the screen has points: 10 x 10 of the fill
      {"findcolor (-10 -10 9 9 1 %a 2 -1 -1 abs)", "100", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fn(c.call), c.result) << c.call;
    if (!c.rows.empty() || std::string(c.result) == "0") {
      EXPECT_EQ(Array("a"), c.rows) << c.call;
    }
  }
}

TEST_F(ColourSearchTest, FindOffsetMovesEveryReportedPoint) {
  runner().FindOffsetX = 5;
  runner().FindOffsetY = -2;
  EXPECT_EQ(Fn("findcolor (0 0 99 99 84235 %a 2 1)"), "1");
  EXPECT_EQ(Array("a"), (Rows{{"15", "13", "84235"}}));
}

// Arguments that do not read empty the array they name; a call refused before that
// (no argument list, a type below 1) or one without an array leaves it as it was.
TEST_F(ColourSearchTest, FailuresGiveTheirCodes) {
  const Rows found = {{"10", "15", "84235"}};
  const Case cases[] = {
      {"findcolor", "-2", found},
      {"findcolor (0 0 9 9 84235 %a 0)", "-4", found},
      {"findcolor (0 0 9 9 84235 %a -3)", "-4", found},
      {"findcolor (x 0 9 9 84235 %a)", "-1", {}},
      {"findcolor (0 0 x 20 65280 %a)", "-1", {}},
      {"findcolor (0 0 9 9 nocolour %a)", "-1", {}},
      {"findcolor (0 0 9 9 (R(x)) %a)", "-1", {}},
      {"findcolor (0 0 9 9 0 1 84235 %a)", "-1", {}},  // a step of 0 would never end
      {"findcolor (0 0 9 9 84235 a)", "-1", found},
  };
  for (const Case& c : cases) {
    Fn("findcolor (10 15 10 15 84235 %a)");
    ASSERT_EQ(Array("a"), found);
    EXPECT_EQ(Fn(c.call), c.result) << c.call;
    EXPECT_EQ(Array("a"), c.rows) << c.call;
  }
  EXPECT_EQ(host.previews.size(), std::size(cases)) << "no capture for a refused request";
}

TEST_F(ColourSearchTest, AFailedCaptureIsReportedNeverSearchedAsBlack) {
  runner().LogScriptEvents = true;
  EXPECT_EQ(Fn("findcolor (0 0 9 9 0 %a 4242)"), "-6");                     // no such window
  EXPECT_EQ(Fn("findcolor (5000 5000 5009 5009 0 %a 2 -1 -1 abs)"), "-6");  // off the screen
  EXPECT_EQ(Array("a"), Rows{});
  EXPECT_EQ(Fn("findcolor (0 0 9 9 0 %a 1001)"), "-6");  // the frame alone: no client pixels
  EXPECT_EQ(
      host.logs,
      (std::vector<std::string>{
          "error retrieving pictures", Utf8ToCp1251("Не удалось скопировать картинку."),
          "error retrieving pictures", Utf8ToCp1251("Не удалось скопировать картинку повторно."),
          "error retrieving pictures"}));
}

TEST_F(ColourSearchTest, EveryCaptureIsOfferedToThePreview) {
  Fn("findcolor (0 0 99 49 84235 %a)");
  Fn("findcolor (0 0 9 29 84235 %a 1001)");  // the frame is no part of the image
  Fn("findcolor (0 0 9 9 84235 %a 1)");      // screen reads: no capture
  EXPECT_EQ(host.previews, (std::vector<std::string>{"100x50", "6x6"}));
}

TEST_F(ColourSearchTest, ColorReadsTheScreenOrCapturesTheWindow) {
  const std::pair<const char*, const char*> cases[] = {
      {"color (10 15)", "84235"},            // the work window's client area
      {"color (114 89 abs)", "84235"},       // the screen
      {"color (14 39 1001)", "84235"},       // the window's own coordinates
      {"color (114 89 1001 abs)", "84235"},  // a screen point of that window
      {"color (200 230)", "65535"},          // covered: black on the screen, read again
      {"color (60 100)", "0"},               // black in the window too
      {"color (0 0 abs)", "1"},              // outside every window
      {"color (5000 5000 abs)", "-1"},       // off the screen
      {"color (5000 5000 1001)", "-6"},      // outside the window: the capture fails
      {"color", "color"},                    // no arguments: the name stays
  };
  for (auto [call, result] : cases) EXPECT_EQ(Fn(call), result) << call;
}

TEST_F(ColourSearchTest, ColorWithACoordinateThatIsNoNumberFailsTheLine) {
  EXPECT_THROW(Fn("color (10 y)"), ScriptError);
}

}  // namespace
}  // namespace kestrix::testing

// The searches as scripts use them: lines run by the real runner on the simulated desktop,
// with the program's wiring of the inspect layer (its words, get color's reading).
#include <gtest/gtest.h>

#include "../engine/engine_harness.h"
#include "inspect/inspect_words.h"

namespace kestrix::testing {
namespace {

// The work window 1001 (100, 50 to 500, 350, client area from 4, 24 inside) with two
// pixels of colour 84235; window 2002, black, covers the yellow pixel at client 200, 230.
constexpr const char* kScenario = R"({
  "screen": {"width": 640, "height": 480, "color": 1},
  "windows": [
    {"handle": 2002, "class": "Cover", "rect": [300, 300, 360, 340], "color": 0},
    {"handle": 1001, "class": "Ultima Online", "rect": [100, 50, 500, 350],
     "client": [4, 24, 396, 296], "color": 8421504,
     "pixels": [[10, 15, 84235], [50, 15, 84235], [200, 230, 65535]]}]
})";

class InspectScriptTest : public ::testing::Test {
 protected:
  InspectScriptTest() : h(true, kScenario) {
    inspect::RegisterInspectWords(h.evaluator.words());
    h.environment.readPointColour = inspect::ReadPointColour;
    h.commands[static_cast<size_t>(CommandIndex("say"))] = CopyStores;
    h.options.toLog = false;
  }
  std::vector<std::string> Run(std::vector<std::string> lines) {
    lines.push_back("end_script");
    EXPECT_TRUE(h.Start(std::move(lines)));
    EXPECT_TRUE(h.WaitIdle());
    return h.host.Texts("message_box");
  }
  EngineHarness h;
};

TEST_F(InspectScriptTest, FindColorFillsTheArrayOfTheScriptAndShowsItsCapture) {
  EXPECT_EQ(Run({"set #n findcolor (0 0 99 49 84235 %found)", "say", "msg #n"}),
            std::vector<std::string>{"2"});
  EXPECT_EQ(CopiedArray("found"),
            (std::vector<std::vector<std::string>>{{"10", "15", "84235"}, {"50", "15", "84235"}}));
  EXPECT_EQ(h.host.Texts("capture_preview"), std::vector<std::string>{"100x50"});
}

TEST_F(InspectScriptTest, GetColorReadsAsTheColorFunctionDoes) {
  EXPECT_EQ(Run({"get color #a 14 39 1001", "set #b color (14 39 1001)", "get color #c 200 230",
                 "get color #d 5000 5000 abs", "msg #a #b #c #d"}),
            std::vector<std::string>{"84235 84235 65535 4294967295"});
}

}  // namespace
}  // namespace kestrix::testing

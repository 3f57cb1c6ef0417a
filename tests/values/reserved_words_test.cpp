// Recognising reserved words in a parameter, and the values that need no game client.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "base/script_error.h"
#include "engine/random_source.h"
#include "values/reserved_words.h"
#include "values_fixture.h"

namespace kestrix::testing {
namespace {

// The client area starts at (10, 20) inside a window placed at (100, 200), so its screen origin is
// (110, 220). The cursor at (150, 260) therefore lies at (40, 40) within it, which is what
// mousepos_x and mousepos_y must give.
constexpr const char* kScenario = R"({
  "screen": {"width": 1280, "height": 1024},
  "cursor": {"x": 150, "y": 260},
  "windows": [{"handle": 1001, "class": "Ultima Online", "rect": [100, 200, 500, 600],
               "client": [10, 20, 390, 380]}]})";

class ReservedWordsTest : public ValuesTest {
 protected:
  ReservedWordsTest() : ValuesTest(kScenario) {}
  // Ticks are set back from the virtual clock, so elapsed times come out exact: slot 0 has run
  // 1500 ms, its timer1 40 ms and slot 2 7 ms. Asking for runner(2) also creates that slot, which
  // "timer.2" depends on.
  void SetUp() override {
    runner().StartTick = static_cast<uint32_t>(clock.NowMs() - 1500);
    runner().TimerStartTicks[0] = static_cast<uint32_t>(clock.NowMs() - 40);
    runner(2).StartTick = static_cast<uint32_t>(clock.NowMs() - 7);
    runner().WorkWindow = 1001;
    runner().LineWorkWindow = 1001;
  }
};

// Handlers are registered by index, as FunctionArguments does with 97, so a word inserted in the
// middle would attach later handlers to the wrong names.
TEST_F(ReservedWordsTest, TableOrder) {
  EXPECT_EQ(kReservedWords[0], "name");
  EXPECT_EQ(kReservedWords[17], "timer");
  EXPECT_EQ(kReservedWords[76], "size");
  EXPECT_EQ(kReservedWords[220], "timer1");
  EXPECT_EQ(kReservedWords[238], "arrayaddress");
  EXPECT_EQ(kReservedWords[239], "");
}

// The number passed to Eval picks the text: 1 is the first word after the command, -1 everything
// from that word on, and -2 everything from the second. Colour words give a decimal with red in
// the low byte, so clblue is 0xFF0000 = 16711680.
TEST_F(ReservedWordsTest, StandAloneOccurrencesOnly) {
  struct Case {
    std::string line;
    int n;
    std::string expected;
  };
  const Case cases[] = {
      {"msg timer", 1, "1500"},
      {"msg TIMER", 1, "1500"},
      {"msg timer1", 1, "40"},              // timer is rejected because "1" follows it
      {"msg timer+1", 1, "timer+1"},        // signs are word characters
      {"msg (timer)", 1, "(1500)"},
      {"msg \"timer\"x", 1, "\"timer\"x"},  // inside quotes
      {"msg timer.2", 1, "7"},              // a script reference reads script 2's timer
      {"msg \"timer.2\"", 1, "timer.2"},
      {"msg #timer", 1, "#timer"},          // a variable name, not the word
      {"msg clred,clblue", -1, "255,16711680"},
      {"msg mytimer", 1, "mytimer"},
      {"msg rvwalkcount", 1, "rvwalkcount"},  // never substituted
      {"msg hits", 1, "hits"},              // no handler in this layer: stays
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.line, c.n), c.expected) << c.line;
  EXPECT_THROW(Eval("msg timer.50", 1), ScriptError) << "slot 50 has no runner";
}

// The rule is the reverse of the one for msg: here "#timer" becomes 1500 and the bare word stays
// as written.
TEST_F(ReservedWordsTest, ExecRecognisesOnlyTheHashForm) {
  EXPECT_EQ(Eval("exec prog #timer timer", -2), "1500 timer");
}

// The delimiter holds a blank, so a condition gets it in quotes and can still tell where the value
// ends; msg gets the bare text.
TEST_F(ReservedWordsTest, ConditionsGetTextResultsQuoted) {
  runner().Delimiter = "; ";
  EXPECT_EQ(Eval("supoponly delimiter #x", -1), "\"; \" #x");
  EXPECT_EQ(Eval("msg delimiter", -1), "; ");
}

TEST_F(ReservedWordsTest, ScreenAndCursor) {
  struct Case {
    const char* word;
    const char* value;
  };
  const Case cases[] = {
      {"screenwidth", "1280"},   {"screenheight", "1024"},  {"desktopwidth", "1280"},
      {"mouseposabs_x", "150"},  {"mouseposabs_y", "260"},  {"mousepos_x", "40"},
      {"mousepos_y", "40"},      {"workwindow", "1001"},    {"monitor", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(std::string("msg ") + c.word, 1), c.value) << c.word;
}

TEST_F(ReservedWordsTest, ScriptStateAndOptions) {
  // Leading carets in the stored name are dropped, so "^^4" reads as "4".
  runner().ScriptName = "^^4";
  runner().ErrorLevel = 17;
  runner().LineDelay.Set("250");
  options.stopOnUnknownCommand = false;
  EXPECT_EQ(Eval("msg current_script", 1), "4");
  EXPECT_EQ(Eval("msg errorlevel", 1), "17");
  EXPECT_EQ(Eval("msg linedelay", 1), "250");
  EXPECT_EQ(Eval("msg stopscrunknowncommand", 1), "0");
  EXPECT_EQ(Eval("msg showscriptprocessing", 1), "1");
}

TEST_F(ReservedWordsTest, TimeAndDateShapes) {
  // As a single word the hour carries no leading zero, so the pattern would refuse "05" but accept
  // "5".
  EXPECT_TRUE(std::regex_match(Eval("msg hour", 1), std::regex("[0-9]|1[0-9]|2[0-3]")));
  // As a word, "05" would read as hexadecimal 0x05; the rest of a line keeps the text.
  EXPECT_TRUE(std::regex_match(Eval("msg min", -1), std::regex("[0-5][0-9]")));
  // Tens up to 6 are let through because a leap second can read as 60.
  EXPECT_TRUE(std::regex_match(Eval("msg sec", -1), std::regex("[0-6][0-9]")));
  EXPECT_TRUE(std::regex_match(Eval("msg year", 1), std::regex("20[0-9][0-9]")));
  EXPECT_TRUE(std::regex_match(Eval("msg month", -1), std::regex("0[1-9]|1[0-2]")));
  EXPECT_TRUE(std::regex_match(Eval("msg day", -1), std::regex("0[1-9]|[12][0-9]|3[01]")));
}

// A later layer adds its words without touching the evaluator.
TEST_F(ReservedWordsTest, RegistrationPoint) {
  // Looking the index up by name keeps this test independent of the word's position; -1 remains if
  // the table lacks it.
  int hits = -1;
  for (int i = 0; i < kReservedWordCount; ++i) {
    if (kReservedWords[static_cast<size_t>(i)] == "hits") hits = i;
  }
  evaluator.words().Register(hits, [](ReservedCall&) { return ReservedValue{Outcome::Insert, "45"}; });
  EXPECT_EQ(Eval("msg hits", 1), "45");
  EXPECT_EQ(Eval("msg #hits", 1), "#hits");
}

// What a word inserts is searched for the entries after it in the table, also where it
// joins what follows it. A test "hits" gives back its arguments as they are written.
TEST_F(ReservedWordsTest, InsertedTextHoldsNamesForTheEntriesStillToCome) {
  ASSERT_EQ(kReservedWords[4], "hits");
  evaluator.words().Register(4, [](ReservedCall& call) {
    return ReservedValue{Outcome::Insert, call.TakeArguments().value_or("")};
  });
  const std::pair<std::string, std::string> cases[] = {
      {"msg hits(x timer)", "x 1500"},    // a name inside the value
      {"msg hits(tim)er", "1500"},        // the value and what follows make the name
      {"msg hits(tim)er1", "40"},         // ... a longer one
      {"msg hits(tim)ers", "timers"},     // ... or no name
      {"msg ti hits(mer)", "ti mer"},     // a separator stays between them
      {"msg hits(\"timer\")", "timer"},         // quoted: the name stays
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(Eval(line, -1), expected) << line;
  EXPECT_EQ(Eval("exec prog #hits(#tim)er", -2), "1500");
  EXPECT_EQ(Eval("exec prog #hits(tim)er", -2), "timer");
}

TEST_F(ReservedWordsTest, Random) {
  SetNumber("n", 3);
  std::set<std::string> seen;
  // With 200 even draws from three values, the chance of missing one is below 1 in 10^30, so
  // comparing the whole set is stable. It also proves that the upper bound 3 is excluded.
  for (int i = 0; i < 200; ++i) seen.insert(Eval("msg random(#n)", 1));
  EXPECT_EQ(seen, (std::set<std::string>{"0", "1", "2"}));
  EXPECT_EQ(Eval("msg random(1)", 1), "0");
  // The argument is calculated first: 2*3+1 = 7, so the result is 0 to 6, one character long.
  EXPECT_EQ(Eval("calc random (2*3+1)", -1).size(), 1u);
  for (const char* bad : {"msg random(0)", "msg random(-5)", "msg random(x)", "msg random(1,5)"}) {
    EXPECT_EQ(Eval(bad, -1), "-1") << bad;
  }
  EXPECT_EQ(Eval("msg random", 1), "random") << "without arguments the name stays";
}

// The random word draws from the environment's source: seeded alike, it repeats its
// numbers, and they are the source's own.
TEST_F(ReservedWordsTest, RandomDrawsFromTheEnvironmentsSeededSource) {
  RandomSource source;
  environment.random = &source;
  auto draw = [&] {
    std::vector<std::string> numbers;
    for (int i = 0; i < 20; ++i) numbers.push_back(Eval("msg random(1000000)", 1));
    return numbers;
  };
  source.Seed(7);
  const std::vector<std::string> first = draw();
  source.Seed(7);
  EXPECT_EQ(draw(), first);
  RandomSource twin;
  twin.Seed(7);
  EXPECT_EQ(first.front(), std::to_string(twin.Below(1000000)));
}

// A function takes its parenthesised arguments with it; "copy" has no handler in this
// layer, so a test one stands in.
TEST_F(ReservedWordsTest, FunctionArguments) {
  // TakeArguments yields the raw text between the brackets, or nothing when no list follows, and
  // Evaluate then resolves variables in it. For "copy ((#n) 1)x" the nested pair is kept whole:
  // "(#n) 1" becomes "(3) 1", and the "x" after the closing bracket is left alone.
  evaluator.words().Register(97, [](ReservedCall& call) {
    auto arguments = call.TakeArguments();
    if (!arguments) return ReservedValue{Outcome::KeepName, ""};
    return ReservedValue{Outcome::Insert, "<" + call.Evaluate(*arguments) + ">"};
  });
  // Stops the test if 97 is another word, since the handler above would then never answer for
  // "copy".
  ASSERT_EQ(kReservedWords[97], "copy");
  SetNumber("n", 3);
  EXPECT_EQ(Eval("msg copy(#n)", 1), "<3>");
  EXPECT_EQ(Eval("calc copy ((#n) 1)x", -1), "<(3) 1>x");
  EXPECT_EQ(Eval("msg copy", 1), "copy");
  EXPECT_EQ(Eval("msg copy,(2", -1), "<2>");  // to the end of the text
  EXPECT_EQ(Eval("msg copy x(2)", -1), "copy x(2)") << "a word before the bracket: no list";
}

}  // namespace
}  // namespace kestrix::testing

// Conditions: comparisons, logic chains, parentheses, pixel tests, the last message.
#include <gtest/gtest.h>

#include "base/message_catalog.h"
#include "base/script_error.h"
#include "values/conditions.h"
#include "values_fixture.h"

namespace kestrix::testing {
namespace {

// The work window's client area starts at screen (100, 50); pixel (130, 9) of it is
// 7295 and (5, 5) is 0x102030, over a fill of 255.
constexpr const char* kScenario = R"({
  "windows": [{"handle": 1001, "class": "Ultima Online", "rect": [90, 20, 500, 400],
               "client": [10, 30, 410, 380], "color": 255,
               "pixels": [[130, 9, 7295], [5, 5, 1056816]]}]})";

// Evaluates conditions on a runner whose work window is the scenario's window 1001. A condition
// can end in three ways: a plain true or false, a ScriptError, or false with StopRequested set on
// the runner.
class ConditionsTest : public ValuesTest {
 protected:
  ConditionsTest() : ValuesTest(kScenario) {}
  void SetUp() override {
    runner().LineWorkWindow = 1001;
    SetNumber("a", 2);
    SetNumber("count", 100);
    SetString("s", "Hello World");
    SetString("t", "say hello world to all");
    SetElement("arr", 1, 1, "apple");
  }
  // Conditions go through the evaluator as a complete "if" line, the form in which a script would
  // hold them.
  bool If(const std::string& condition) {
    return evaluator.EvalCondition(runner(), "if " + condition);
  }
};

TEST_F(ConditionsTest, Comparisons) {
  struct Case {
    const char* condition;
    bool expected;
  };
  // 10 and 9 compare as numbers; as text, "10" would come first. Between texts, >= and -> ask
  // whether the right side contains the left, <= and <- whether the left contains the right,
  // ignoring case. So $s >= $t holds because $t includes "hello world". A leading zero reads as
  // hexadecimal: 010 is 16.
  const Case cases[] = {
      {"10 < 9", false},         {"abc < abd", true},       {"ABC = abc", true},
      {"#a = 2", true},          {"#a == 2", true},         {"#a <> 2", false},
      {"#a != 3", true},         {"#a >= 2", true},         {"#a <= 1", false},
      {"$s >= $t", true},        {"$t <= $s", true},        {"$s <= $t", false},
      {"$t <- hello", true},     {"hello -> $t", true},     {"12 <- 2", true},
      {"%arr [1 1] = apple", true},  {"0x10 = 16", true},   {"010 = 16", true},
      {"1", true},               {"0", false},
  };
  for (const Case& c : cases) EXPECT_EQ(If(c.condition), c.expected) << c.condition;
}

TEST_F(ConditionsTest, ChainsRunLeftToRightWithoutPrecedence) {
  struct Case {
    const char* condition;
    bool expected;
  };
  const Case cases[] = {
      {"1 = 1 or 1 = 1 and 1 = 2", false},   // ((1 or 1) and 0)
      {"1 = 2 and 1 = 1 or 1 = 1", true},
      {"1 = 1 xor 1 = 1", false},
      {"1 = 1 xor 1 = 2", true},
      {"#a = 2 && #count = 100", true},
      {"#a = 3 || #count = 100", true},
      {"(#a > 1 and #a < 3) or ((#a = 1 and 130, 9 7295) or #a = 5)", true},
      {"(1 = 2) or (2 = 2)", true},
      {"((1 = 1))", true},
  };
  for (const Case& c : cases) EXPECT_EQ(If(c.condition), c.expected) << c.condition;
  EXPECT_FALSE(runner().StopRequested());
}

TEST_F(ConditionsTest, PixelTests) {
  struct Case {
    const char* condition;
    bool expected;
  };
  // With "abs" the client origin (100, 50) is subtracted: 230, 59 becomes 130, 9. Screen point
  // 130, 9 itself lies above the window, whose top is at 20. The range 0 to 1056800 ends 16 below
  // the pixel's 1056816.
  const Case cases[] = {
      {"130, 9 7295", true},
      {"130 9 255", false},
      {"0, 0 255", true},                      // the fill
      {"230, 59 7295 abs", true},              // (130, 9) on the screen
      {"130, 9 7295 abs", false},
      {"5 5 1056768 1056832", true},           // 0x102000 .. 0x102040 around 0x102030
      {"5 5 1056832 1056768", true},           // the other way round
      {"5 5 0 1056800", false},
      {"130, 9 7295 and 0 0 255", true},
  };
  for (const Case& c : cases) EXPECT_EQ(If(c.condition), c.expected) << c.condition;
  EXPECT_THROW(If("x 9 7295"), ScriptError) << "coordinates must be numbers";
}

TEST_F(ConditionsTest, LastMessage) {
  // Entry 7 supplies the text that lastmsg tests, so no real message is needed.
  evaluator.words().Register(7, [](ReservedCall&) {
    return ReservedValue{Outcome::Insert, "You are Too Heavy to move"};
  });
  EXPECT_TRUE(If("lastmsg too heavy"));
  EXPECT_FALSE(If("lastmsg too light"));
}

TEST_F(ConditionsTest, SyntaxErrorsStopTheScript) {
  MessageCatalog::SetLanguageBase(kLanguageEnglish);
  EXPECT_FALSE(If("(#a = 2))"));
  EXPECT_TRUE(runner().StopRequested());
  runner().Control.CancelStop();
  EXPECT_FALSE(If("#a = 2 zzz"));
  EXPECT_TRUE(runner().StopRequested());
  MessageCatalog::SetLanguageBase(kLanguageBuiltIn);
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"Kestrix Error Message: Can't find ')'",
                                                  "Kestrix Error Message: Syntax error (Exp1)"}));
}

TEST_F(ConditionsTest, WholeArrayAgainstAValueFails) {
  // Unlike %arr [1 1], the bare name picks no element to compare; this throws instead of yielding
  // false.
  EXPECT_THROW(If("%arr = apple"), ScriptError);
}

TEST(ContainsText, IgnoresCaseAndAcceptsEmpty) {
  EXPECT_TRUE(ContainsText("Hello World", "WORLD"));
  EXPECT_TRUE(ContainsText("abc", ""));
  // A sought text longer than the searched one cannot be contained, even when it begins the same
  // way.
  EXPECT_FALSE(ContainsText("abc", "abcd"));
}

}  // namespace
}  // namespace kestrix::testing

// hint, the prompt dialog, alarm, flash, set logging / log and command logging: the pure
// helpers with tables, the commands as scripts through the real runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "base/script_error.h"
#include "base/words.h"
#include "engine/hint_layout.h"
#include "engine/message_commands.h"
#include "engine/prompt_model.h"
#include "engine/stores.h"
#include "engine_harness.h"
#include "platform/sim/trace_writer.h"

namespace kestrix::testing {
namespace {

using platform::Point;
using platform::Rect;

// One byte each, written as escapes so that the encoding of the source file has no say in them.
// The opening marker is the higher of the two values.
const std::string kOpen = "\xA2";
const std::string kClose = "\xA1";

// Puts each word between the markers with a space after it. The spaces lie outside the markers and
// so do not become part of an item; an empty list gives an empty text.
std::string Items(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += kOpen + w + kClose + " ";
  return text;
}

// The language is global to the process. Resetting it in TearDown also covers a test that leaves
// early through a failed ASSERT, so the next test does not inherit its language.
class LanguageTest : public ::testing::Test {
 protected:
  void TearDown() override { MessageCatalog::SetLanguageBase(kLanguageBuiltIn); }
};

// ---------------------------------------------------------------------------------------
// Hint parameters and geometry.

TEST(HintLayoutTest, SplitsTheLastParenthesisedGroup) {
  struct Case {
    std::string raw;
    bool split;
    std::string settings, text;
  };
  // The outer parentheses must enclose the whole text and hold a group of their own. The last such
  // group is the text: "(1 (first) (second))" leaves "1 (first) " as settings, and "(x (y) z)"
  // keeps its inner pair. Spaces around the text are dropped, and so is a tail after the group.
  // "(a) (b)" is not split, because its first parenthesis closes before the end.
  const Case cases[] = {
      {"(14 255 100 100 (Done))", true, "14 255 100 100 ", "Done"},
      {"(1 2 (x (y) z))", true, "1 2 ", "x (y) z"},
      {"((  spaced text  ))", true, "", "spaced text"},
      {"(1 (first) (second))", true, "1 (first) ", "second"},
      {"(1 (text) tail)", true, "1 ", "text"},
      {"(Done)", false, "", ""},
      {"(a) (b)", false, "", ""},
      {"(a) b", false, "", ""},
      {"Done", false, "", ""},
      {"()", false, "", ""},
  };
  for (const Case& c : cases) {
    auto parts = SplitHintParameters(c.raw);
    // ASSERT, because the lines below read through parts; once this holds, a missing value can
    // only mean a case that expects no split.
    ASSERT_EQ(parts.has_value(), c.split) << c.raw;
    if (!parts) continue;
    EXPECT_EQ(parts->settings, c.settings) << c.raw;
    EXPECT_EQ(parts->text, c.text) << c.raw;
  }
}

TEST(HintLayoutTest, ReadsSixSettingsInOrderWithMinusOneForGaps) {
  struct Case {
    std::string settings;
    std::array<int32_t, 6> values;
  };
  // A setting is known by its position, so an unreadable word still uses up its place: "x 255 1.5
  // 7" puts 255 in the second and 7 in the fourth. A seventh word is ignored, and $FF is read as
  // hexadecimal 255.
  const Case cases[] = {
      {"14 255 100 100 ", {14, 255, 100, 100, -1, -1}},
      {"", {-1, -1, -1, -1, -1, -1}},
      {"x 255 1.5 7", {-1, 255, -1, 7, -1, -1}},
      {"1 2 3 4 5 6 7", {1, 2, 3, 4, 5, 6}},
      {"8 $FF", {8, 255, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    HintRequest r;
    ReadHintSettings(c.settings, r);
    EXPECT_EQ((std::array<int32_t, 6>{r.fontSize, r.fontColour, r.left, r.top, r.width, r.height}),
              c.values)
        << c.settings;
  }
}

TEST(HintLayoutTest, SizeIsPaddedAndRoundedUnlessRequested) {
  struct Case {
    int32_t textWidth, textHeight, width, height;
    HintSize size;
  };
  // The width is the text's plus 8, rounded up to a multiple of 16: 8 gives 16, 9 gives 17 and so
  // 32, 100 gives 108 and so 112. The height is the text's plus 4, without rounding. A requested
  // size is taken exactly, 0 included, and each dimension is decided separately.
  const Case cases[] = {
      {0, 0, -1, -1, {16, 4}},    {8, 10, -1, -1, {16, 14}},    {9, 10, -1, -1, {32, 14}},
      {24, 13, -1, -1, {32, 17}}, {100, 20, -1, -1, {112, 24}}, {100, 20, 50, -1, {50, 24}},
      {100, 20, 0, 0, {0, 0}},    {100, 20, -1, 70, {112, 70}},
  };
  for (const Case& c : cases) {
    HintRequest r;
    r.width = c.width;
    r.height = c.height;
    EXPECT_EQ(HintWindowSize(c.textWidth, c.textHeight, r), c.size)
        << c.textWidth << "x" << c.textHeight << " asked " << c.width << "x" << c.height;
  }
}

TEST(HintLayoutTest, PlacesBottomRightOfTheWorkAreaOrWhereAskedOrWhereDragged) {
  // The numbers are left, top, right and bottom. A text of 100 by 20 makes a window of 112 by 24,
  // which ends 4 short of the right and bottom edges: 1916 - 112 = 1804 and 1036 - 24 = 1012.
  const Rect workArea{100, 50, 1920, 1040};
  HintMoveMemory fresh;
  HintRequest placed;
  EXPECT_EQ(LayoutHintWindow(100, 20, placed, workArea, fresh), (Rect{1804, 1012, 1916, 1036}));

  // Requested coordinates are absolute. Counted from the work area's corner, the same request
  // would have given 200 and 150.
  HintRequest at;
  at.left = 100;
  at.top = 100;
  EXPECT_EQ(LayoutHintWindow(100, 20, at, workArea, fresh), (Rect{100, 100, 212, 124}));

  // 0 is a real position and is used even though it lies above the work area's top of 50. The left
  // edge was not asked for and comes from the default placing.
  HintRequest onlyTop;
  onlyTop.top = 0;
  EXPECT_EQ(LayoutHintWindow(100, 20, onlyTop, workArea, fresh), (Rect{1804, 0, 1916, 24}));

  HintMoveMemory dragged;
  dragged.UserMoved({300, 400});
  EXPECT_EQ(LayoutHintWindow(100, 20, placed, workArea, dragged), (Rect{300, 400, 412, 424}))
      << "a dragged window keeps its place for later hints, with the new text's size";
  // The remembered place wins over the request for 100, 100. The width follows the new text: 40 +
  // 8 = 48, so the right edge is 348.
  EXPECT_EQ(LayoutHintWindow(40, 20, at, workArea, dragged), (Rect{300, 400, 348, 424}));
}

// ---------------------------------------------------------------------------------------
// The prompt model.

TEST(PromptModelTest, ItemsLieBetweenTheMarkerBytes) {
  EXPECT_EQ(PromptItems(Items({"red", "green", "blue"})),
            (std::vector<std::string>{"red", "green", "blue"}));
  EXPECT_EQ(PromptItems("plain text"), std::vector<std::string>{});
  // An item that is never closed is dropped.
  EXPECT_EQ(PromptItems(kOpen + "open only"), std::vector<std::string>{});
  // Nothing between the markers is still an item, an empty one. The second closing byte has no
  // open item to end and is passed over together with the x.
  EXPECT_EQ(PromptItems(kOpen + kClose + "x" + kClose + kOpen + "b" + kClose),
            (std::vector<std::string>{"", "b"}));
  // An opening byte inside an open item is plain text; the item runs on to the next closing byte.
  EXPECT_EQ(PromptItems(kOpen + "a" + kOpen + "b" + kClose),
            std::vector<std::string>{"a" + kOpen + "b"});
}

TEST_F(LanguageTest, ModeComesFromTheTargetOrTheNumberOfItems) {
  struct Case {
    std::string target;
    std::string text;
    PromptMode mode;
  };
  // The target's first character decides if it is $, # or %, whatever the items are. With another
  // target or none, two items make a choice, and fewer than two ask for typed input.
  const Case cases[] = {
      {"$name", Items({"a", "b"}), PromptMode::Input},
      {"#c", Items({"only"}), PromptMode::OneChoice},
      {"%c", Items({"a", "b"}), PromptMode::SeveralChoices},
      {"", Items({"a", "b"}), PromptMode::OneChoice},
      {"x", Items({"a"}), PromptMode::Input},
      {"", "Your name", PromptMode::Input},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildPromptModel(c.text, c.target).mode, c.mode) << c.target;
  }
}

TEST_F(LanguageTest, InputModeLabelIsTheTextWithLineBreaks) {
  // The two written forms of a line break both count: a slash with n, and a backslash with n,
  // which the C++ literal has to double.
  PromptModel model = BuildPromptModel("Your name/nplease\\nnow", "$name");
  EXPECT_EQ(model.label, "Your name\r\nplease\r\nnow");
  EXPECT_TRUE(model.entries.empty());
}

TEST_F(LanguageTest, ChoiceLabelFollowsTheLanguageAndBangItemsAreTexts) {
  // The item with the exclamation mark loses the mark and stays in its place among the entries,
  // but cannot be chosen: three entries, two choices.
  PromptModel model = BuildPromptModel(Items({"a", "!Section", "b"}), "#c");
  EXPECT_EQ(model.label, Utf8ToCp1251("Выберите значение:"));
  ASSERT_EQ(model.entries.size(), 3u);
  EXPECT_EQ(model.entries[1].text, "Section");
  EXPECT_FALSE(model.entries[1].choice);
  EXPECT_EQ(model.ChoiceCount(), 2u);

  // The label is fixed when the model is built, so the model is built anew after each change of
  // language.
  MessageCatalog::SetLanguageBase(kLanguageRussian);
  EXPECT_EQ(BuildPromptModel(Items({"a", "b"}), "#c").label, Utf8ToCp1251("Выберите значение:"));
  MessageCatalog::SetLanguageBase(kLanguageEnglish);
  EXPECT_EQ(BuildPromptModel(Items({"a", "b"}), "#c").label, "Select value:");

  // At the front such an item moves out of the entries and into the label, so two entries remain.
  PromptModel headed = BuildPromptModel(Items({"!Header", "a", "b"}), "%c");
  EXPECT_EQ(headed.label, "Header") << "a leading ! item replaces the label";
  EXPECT_EQ(headed.entries.size(), 2u);
}

TEST(PromptModelTest, ResultTextsCountOnlyChoices) {
  PromptModel one = BuildPromptModel(Items({"a", "!text", "b"}), "#c");
  PromptModel several = BuildPromptModel(Items({"a", "!text", "b", "c"}), "%c");
  PromptModel input = BuildPromptModel("Name", "$n");
  struct Case {
    const PromptModel* model;
    PromptAnswer answer;
    std::string result;
  };
  // Choices are numbered from 1 and texts are skipped, so 2 means "b" although it is the third
  // entry. A number outside the choices gives 0. With several choices each one writes its flag and
  // a space, the last included, and flags missing from the answer count as 0.
  const Case cases[] = {
      {&input, {"Bob", 0, {}}, "Bob"},
      {&input, {}, ""},
      {&one, {"", 2, {}}, "2"},
      {&one, {"", 0, {}}, "0"},
      {&one, {"", 3, {}}, "0"},
      {&one, {"", -1, {}}, "0"},
      {&several, {"", 0, {true, false, true}}, "1 0 1 "},
      {&several, {"", 0, {true}}, "1 0 0 "},
      {&several, {}, "0 0 0 "},
  };
  for (const Case& c : cases) EXPECT_EQ(PromptResultText(*c.model, c.answer), c.result);
}

TEST(PromptModelTest, AnswersTypedOnOneLine) {
  PromptModel one = BuildPromptModel(Items({"a", "b", "c"}), "#c");
  PromptModel several = BuildPromptModel(Items({"a", "b", "c"}), "%c");
  PromptModel input = BuildPromptModel("Name", "$n");
  // Typed text keeps its outer spaces, since they may be part of the value, whereas a choice
  // number is read without them.
  EXPECT_EQ(PromptAnswerFromLine(input, "  Bob Smith ").text, "  Bob Smith ");
  EXPECT_EQ(PromptAnswerFromLine(one, " 2 ").chosen, 2);
  // What is not a number chooses nothing.
  EXPECT_EQ(PromptAnswerFromLine(one, "green").chosen, 0);
  // Spaces and tabs both separate the flags. An unreadable flag counts as 0, and flags beyond the
  // last choice are dropped.
  EXPECT_EQ(PromptResultText(several, PromptAnswerFromLine(several, "1 0\t1")), "1 0 1 ");
  EXPECT_EQ(PromptResultText(several, PromptAnswerFromLine(several, "1 x")), "1 0 0 ");
  EXPECT_EQ(PromptResultText(several, PromptAnswerFromLine(several, "0 1 1 1 1")), "0 1 1 ");
}

TEST(PromptModelTest, EditWidthAndLineBreaks) {
  // 36 less than the given width, but at least 181: 216 would give 180 and is raised, 217 gives
  // exactly 181, and 300 gives 264.
  EXPECT_EQ(PromptEditWidth(0), 181);
  EXPECT_EQ(PromptEditWidth(216), 181);
  EXPECT_EQ(PromptEditWidth(217), 181);
  EXPECT_EQ(PromptEditWidth(300), 264);
  // By default the bar is ordinary text; the second argument makes it a line break too. The n must
  // be lower case, and a slash without one stays.
  EXPECT_EQ(LineBreaksToCrLf("a/nb\\nc|d/"), "a\r\nb\r\nc|d/");
  EXPECT_EQ(LineBreaksToCrLf("a|b/N", true), "a\r\nb/N");
}

// ---------------------------------------------------------------------------------------
// Scripts. Test commands in free slots: "say" gives the script variables to show, "send"
// shows the runner's log settings, "sendex TARGET TIMEOUT WORDS" stands in for the
// prompt function (the words become choices unless the target is a string) and shows
// the prompt's value.

void StoreTestVariables(TScanThread& r) {
  // These exist only after a script has run "say", so scripts that refer to them begin with it.
  StoreVar(r, VarKind::Number, FindVar(r, VarKind::Number, "a"), 0, 0, "5");
  StoreVar(r, VarKind::Number, FindVar(r, VarKind::Number, "b"), 0, 0, "8");
  StoreVar(r, VarKind::Number, FindVar(r, VarKind::Number, "i"), 0, 0, "1");
  StoreVar(r, VarKind::String, FindVar(r, VarKind::String, "s"), 0, 0, "x y");
  // An array needs the cell's indexes in both calls, for finding the place and for storing into
  // it.
  StoreVar(r, VarKind::Array, FindVar(r, VarKind::Array, "arr", 1, 2), 1, 2, "cell");
}

// Sends the settings out as a message, so that they are read on the runner itself at this point of
// the script and reach the test as an ordinary event.
void ShowLogSettings(TScanThread& r) {
  r.ShowMessage("mode=" + std::to_string(r.LogMode) + " level=" + std::to_string(r.LogEnabled) +
                " events=" + std::to_string(r.LogScriptEvents) +
                " commands=" + std::to_string(r.LogCommands.load()));
}

void PromptStandIn(TScanThread& r) {
  std::string target = RawWord(r.ScannedLine, 1).text;
  int32_t timeout = ParseInt32(RawWord(r.ScannedLine, 2).text).value_or(0);
  // A negative number takes the rest of the line from that word on, spaces included: for "sendex
  // $name 0 Your name" this is "Your name" and not just "Your".
  std::string text = RawWord(r.ScannedLine, -3).text;
  if (target.empty() || target[0] != '$') {
    std::vector<std::string> words;
    // A start of 0 means that the line has no such word, which ends the list.
    for (int n = 3; RawWord(r.ScannedLine, n).start != 0; ++n) {
      words.push_back(RawWord(r.ScannedLine, n).text);
    }
    text = Items(words);
  }
  r.ShowMessage(OpenPrompt(r, target, text, timeout));
}

class ScriptTest : public ::testing::Test {
 protected:
  // Configure is static and takes the harness as a parameter so that LogSettings can prepare
  // harnesses of its own in the same way.
  ScriptTest() { Configure(h); }
  static void Configure(EngineHarness& harness) {
    harness.commands[static_cast<size_t>(CommandIndex("say"))] = StoreTestVariables;
    harness.commands[static_cast<size_t>(CommandIndex("send"))] = ShowLogSettings;
    harness.commands[static_cast<size_t>(CommandIndex("sendex"))] = PromptStandIn;
    // Tests that count log events rely on this; LevelZeroSilencesTheRunnersLogLines switches it
    // back on for itself.
    harness.options.toLog = false;
  }
  // The expected texts in these tests are English, so the language is set before each one.
  void SetUp() override { MessageCatalog::SetLanguageBase(kLanguageEnglish); }
  void TearDown() override { MessageCatalog::SetLanguageBase(kLanguageBuiltIn); }

  // Appends end_script and returns once the runner is idle, after which the events can be read. It
  // does not suit a script that stays in an open prompt. A failed ASSERT here leaves Run and not
  // the test.
  void Run(std::vector<std::string> lines) {
    lines.push_back("end_script");
    ASSERT_TRUE(h.Start(std::move(lines)));
    ASSERT_TRUE(h.WaitIdle());
  }
  // Copies the matching events in the order they happened. Unlike Texts, it keeps the caption, in
  // which several steps carry their second value.
  std::vector<HostEvent> Steps(const std::string& step) {
    std::vector<HostEvent> found;
    for (const HostEvent& e : h.host.Events()) {
      if (e.step == step) found.push_back(e);
    }
    return found;
  }

  EngineHarness h;
};

TEST_F(ScriptTest, HintFormsGiveTextAndSettings) {
  struct Case {
    std::string line;
    std::string text;
    std::string settings;  // size colour left top width height
  };
  // Variables are replaced in the settings as well as in the text, so #a gives both the size 5 and
  // "value 5". "(Done)" has no inner group and is shown with its parentheses. The bar breaks lines
  // here too.
  const Case cases[] = {
      {"hint Done", "Done", "-1 -1 -1 -1 -1 -1"},
      {"hint (14 255 100 100 (Done))", "Done", "14 255 100 100 -1 -1"},
      {"hint (14 255 1 2 300 40 ( two  words ))", "two  words", "14 255 1 2 300 40"},
      {"hint (#a 255 (value #a))", "value 5", "5 255 -1 -1 -1 -1"},
      {"hint a|b/nc\\nd", "a\r\nb\r\nc\r\nd", "-1 -1 -1 -1 -1 -1"},
      {"hint (Done)", "(Done)", "-1 -1 -1 -1 -1 -1"},
      {"hint $s and #a", "x y and 5", "-1 -1 -1 -1 -1 -1"},
      {"hint", "", "-1 -1 -1 -1 -1 -1"},
  };
  std::vector<std::string> lines = {"say"};
  for (const Case& c : cases) lines.push_back(c.line);
  // Time is read from the virtual clock, so the limit measures what the runner waited for and not
  // how fast the machine is.
  const uint64_t start = h.virtualClock.NowMs();
  Run(lines);
  EXPECT_LT(h.virtualClock.NowMs() - start, 100u) << "the runner does not wait for a hint";
  std::vector<HostEvent> hints = Steps("hint");
  // The loop below indexes cases by the position of the hint, so the counts must agree first.
  ASSERT_EQ(hints.size(), std::size(cases));
  for (size_t i = 0; i < hints.size(); ++i) {
    EXPECT_EQ(hints[i].text, cases[i].text) << cases[i].line;
    EXPECT_EQ(hints[i].caption, cases[i].settings) << cases[i].line;
  }
}

TEST_F(ScriptTest, PromptValuesForEachMode) {
  h.Runner().SetFileName("Scripts\\name.txt");
  // Queued before the script starts and used up in order, one for each of the three prompts, so
  // none of them stays open.
  h.host.QueuePromptAnswer({"Bob", 0, {}});
  h.host.QueuePromptAnswer({"", 2, {}});
  h.host.QueuePromptAnswer({"", 0, {true, false, true}});
  Run({"sendex $name 0 Your name/nplease", "sendex #c 0 red green blue",
       "sendex %c 5 !Header a b c"});
  EXPECT_EQ(h.host.Texts("message_box"), (std::vector<std::string>{"Bob", "2", "1 0 1 "}));
  std::vector<PromptRequest> prompts = h.host.Prompts();
  ASSERT_EQ(prompts.size(), 3u);
  // The caption shows the runner's number and the file name without its directory.
  EXPECT_EQ(prompts[0].caption, "Kestrix Prompt  (0: name.txt)");
  EXPECT_EQ(prompts[0].model.label, "Your name\r\nplease");
  EXPECT_EQ(prompts[1].model.mode, PromptMode::OneChoice);
  EXPECT_EQ(prompts[1].model.label, "Select value:");
  EXPECT_EQ(prompts[1].model.ChoiceCount(), 3u);
  EXPECT_EQ(prompts[2].model.mode, PromptMode::SeveralChoices);
  EXPECT_EQ(prompts[2].model.label, "Header");
  EXPECT_EQ(prompts[2].timeoutSeconds, 5);
}

TEST_F(ScriptTest, PromptWaitsForTheUserAndHoldsErrorMeanwhile) {
  // No answer is queued and Run is not used: it would wait for an idle runner while the prompt
  // waits for an answer.
  ASSERT_TRUE(h.Start({"sendex #c 0 red green blue", "end_script"}));
  ASSERT_TRUE(Eventually([&] { return !h.host.Prompts().empty(); }));
  EXPECT_EQ(h.Runner().MessageText, "Error") << "until the dialog has answered";
  EXPECT_TRUE(h.Runner().Running());
  // Tried again until the host accepts the answer, so the test does not depend on the prompt being
  // ready at the first attempt.
  ASSERT_TRUE(Eventually([&] { return h.host.ClosePrompt({"", 3, {}}); }));
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.host.Texts("message_box"), std::vector<std::string>{"3"});
}

TEST_F(ScriptTest, StopWhilePromptIsOpenGivesMinusOne) {
  // The second line shows that the stop takes effect: the interrupted prompt still hands back its
  // value, which is displayed, but "never" must not appear.
  ASSERT_TRUE(h.Start({"sendex $name 0 Your name", "msg never"}));
  ASSERT_TRUE(Eventually([&] { return !h.host.Prompts().empty(); }));
  StopRunner(h.Runner(), h.controls);
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.host.Texts("message_box"), std::vector<std::string>{"-1"});
}

TEST_F(ScriptTest, AlarmFallsBackToTheBuiltInSound) {
  auto file = std::filesystem::temp_directory_path() / "kestrix-alarm-test.wav";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the script asks for it.
  std::ofstream(file) << "RIFF";
  const std::string path = file.string();
  // An empty sound name stands for the built-in sound. It is used without a parameter and also
  // when the named file does not exist.
  Run({"alarm", "alarm " + path, "alarm /no/such/file.wav"});
  std::filesystem::remove(file);
  EXPECT_EQ(h.host.Texts("sound"), (std::vector<std::string>{"", path, ""}));
}

TEST_F(ScriptTest, LogSettings) {
  struct Case {
    std::vector<std::string> lines;
    std::string shown;
  };
  // The mode is a set of bits. "compact" gives 15 and "fulltime" adds 16, which makes 31, while
  // "shorttime" takes it away again. Words may be separated by commas and written in either case,
  // and "log mode" with no words returns to 0. An unreadable level becomes 1, not the level set
  // before. "log off" ends command logging as well.
  const Case cases[] = {
      {{}, "mode=0 level=1 events=0 commands=0"},
      {{"log on"}, "mode=0 level=1 events=1 commands=0"},
      {{"LOG ON"}, "mode=0 level=1 events=1 commands=0"},
      {{"log on", "log commands"}, "mode=0 level=1 events=1 commands=1"},
      {{"log on", "log commands", "log off"}, "mode=0 level=1 events=0 commands=0"},
      {{"log mode compact"}, "mode=15 level=1 events=0 commands=0"},
      {{"log mode compact fulltime"}, "mode=31 level=1 events=0 commands=0"},
      {{"log mode notime compact"}, "mode=15 level=1 events=0 commands=0"},
      {{"log mode NoLine,noscript"}, "mode=12 level=1 events=0 commands=0"},
      {{"log mode fulltime shorttime"}, "mode=0 level=1 events=0 commands=0"},
      {{"log mode notime", "log mode"}, "mode=0 level=1 events=0 commands=0"},
      {{"log level 0"}, "mode=0 level=0 events=0 commands=0"},
      {{"log level 3"}, "mode=0 level=3 events=0 commands=0"},
      {{"log level 0", "log level x"}, "mode=0 level=1 events=0 commands=0"},
  };
  for (const Case& c : cases) {
    // The settings belong to a runner, so each case gets a new harness and starts from the
    // defaults, which the first, empty case shows.
    EngineHarness run;
    Configure(run);
    std::vector<std::string> lines = c.lines;
    lines.push_back("send");
    lines.push_back("end_script");
    ASSERT_TRUE(run.Start(lines));
    ASSERT_TRUE(run.WaitIdle());
    EXPECT_EQ(run.host.Texts("message_box"), std::vector<std::string>{c.shown})
        << (c.lines.empty() ? "" : c.lines.back());
  }
}

TEST_F(ScriptTest, LogWritesTextsAndDrivesTheLogWindow) {
  Run({"say", "log hello  #a", "log clear", "log save out.txt", "log save_current $s",
       "log clear_all", "log clear_current", "log open 10 20 300 400", "log open", "log open 5 x",
       "log close", "log commands", "log off"});
  // Two events from twelve lines: the explicit text, and "log off", which is logged because it
  // runs while command logging is still on. The "log commands" line itself comes too early for
  // that.
  std::vector<HostEvent> logs = Steps("log");
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].text, "hello  5");
  EXPECT_EQ(logs[0].caption, "") << "no command word";
  EXPECT_EQ(logs[1].text, "log off") << "command logging starts with the line after";
  EXPECT_EQ(h.host.Texts("log_clear"), (std::vector<std::string>{"common", "script"}));
  std::vector<HostEvent> saves = Steps("log_save");
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[0].text + "|" + saves[0].caption, "out.txt|common");
  EXPECT_EQ(saves[1].text + "|" + saves[1].caption, "x y|script");
  EXPECT_EQ(Steps("log_clear_all").size(), 1u);
  // Positions that are missing or unreadable become -1, so "5 x" keeps the 5 and leaves the other
  // three unset.
  EXPECT_EQ(h.host.Texts("log_open"),
            (std::vector<std::string>{"10 20 300 400", "-1 -1 -1 -1", "5 -1 -1 -1"}));
  EXPECT_EQ(Steps("log_close").size(), 1u);
  EXPECT_EQ(h.host.Texts("logging_box"), (std::vector<std::string>{"1", "0"}))
      << "the shown script's check box follows";
}

TEST_F(ScriptTest, LevelZeroSilencesTheRunnersLogLines) {
  // Set before Run, over the value from Configure; otherwise the empty log at the end would prove
  // nothing about the level.
  h.options.toLog = true;
  Run({"log level 0", "msg shown", "log not written"});
  EXPECT_EQ(h.host.Texts("message_box"), std::vector<std::string>{"shown"});
  EXPECT_TRUE(h.host.Texts("log").empty());
}

TEST_F(ScriptTest, AnErrorInsideLogShowsTheLineAsWritten) {
  Run({"log %arr[x]"});
  EXPECT_TRUE(h.Runner().EndedWithError());
  std::vector<std::string> boxes = h.host.Texts("message_box");
  ASSERT_EQ(boxes.size(), 1u);
  // Checks the end alone, so the wording of the error in front may change. The line must follow as
  // the script has it, with the word log still there.
  EXPECT_TRUE(boxes[0].ends_with("\r\nlog %arr[x]")) << boxes[0];
}

TEST_F(ScriptTest, CommandLoggingShowsVariableValuesAfterTheirWords) {
  // 304 characters, of which 255 are logged: "msg " and 251 times x.
  const std::string longLine = "msg " + std::string(300, 'x');
  Run({"say", "log commands", "MSG $s", "msg %arr[1 2] done", "msg %arr[#i 2]", "msg #missing",
       longLine, "set #a #a + #b"});
  std::vector<std::string> logs = h.host.Texts("log");
  // At least six, because the end_script that Run appends may be logged too.
  ASSERT_GE(logs.size(), 6u);
  EXPECT_EQ(logs[0], "MSG $s(x y)") << "word 0 as written";
  EXPECT_EQ(logs[1], "msg %arr[1 2](cell) done");
  // An index that is a variable shows its own value inside the brackets, and the cell's value
  // follows the closing bracket.
  EXPECT_EQ(logs[2], "msg %arr[#i(1) 2](cell)");
  // A variable that does not exist gets no parentheses, which keeps it apart from one with an
  // empty value.
  EXPECT_EQ(logs[3], "msg #missing");
  EXPECT_EQ(logs[4], longLine.substr(0, 255));
  // The line is logged before it is carried out: the target shows the old 5, not the 13 it is
  // about to receive.
  EXPECT_EQ(logs[5], "set #a(5) #a(5) + #b(8)");
  for (const HostEvent& e : Steps("log")) EXPECT_EQ(e.caption, "") << e.text;
}

// flash and alarm act on the desktop, which a traced simulated desktop records.
TEST(DesktopSignalsTest, FlashAndAlarmReachTheDesktop) {
  sim::ScenarioResult scenario = sim::ParseScenario(R"({"windows": [{"handle": 1001,
      "class": "Ultima Online", "rect": [0, 0, 100, 100], "client": [0, 0, 100, 100]}]})");
  ASSERT_TRUE(scenario.ok) << scenario.error;
  // Declared before the desktop, whose trace writer refers to it. Locals are destroyed in reverse
  // order, so the stream outlives the writer, and the desktop outlives the runner table.
  std::ostringstream trace;
  VirtualClock clock;
  sim::SimDesktop desktop(scenario.scenario, clock, std::make_unique<sim::TraceWriter>(trace));
  RecordingHost host;
  RunnerOptions options;
  options.SetLineDelayText("0");
  ValueEvaluator evaluator;
  // The real handlers and no harness here, so flash and alarm go the whole way to the simulated
  // desktop.
  CommandHandlers commands = DefaultCommandHandlers();
  RunnerEnvironment environment{desktop, host, options, evaluator, commands};
  RunnerTable table(environment);
  NoWindowControls controls({"flash 1", "flash", "alarm /no/such/file.wav", "end_script"}, "0");
  ASSERT_TRUE(StartRunner(table, 0, controls));
  TScanThread& runner = *table.At(0);
  // Not running is not enough: the runner must also have come to rest at its idle point before it
  // is shut down.
  ASSERT_TRUE(Eventually(
      [&] { return !runner.Running() && runner.suspension().Where() == SuspendPoint::Idle; }));
  table.ShutdownAll();
  const std::string lines = trace.str();
  // The trace is searched for single records, so other operations in it do not disturb the test.
  // The message prints the trace when a record is not found.
  EXPECT_NE(lines.find(R"({"op":"flash","hwnd":1001})"), std::string::npos) << lines;
  EXPECT_NE(lines.find(R"({"op":"sound","file":"/no/such/file.wav","ok":false})"),
            std::string::npos);
  EXPECT_NE(lines.find(R"({"op":"sound","file":""})"), std::string::npos)
      << "the built-in sound after the failed file";
  // Flash without a parameter goes to the host and not to a desktop window, so it is counted
  // there.
  EXPECT_EQ(host.Texts("flash_main").size(), 1u) << "flash without a parameter";
}

}  // namespace
}  // namespace kestrix::testing

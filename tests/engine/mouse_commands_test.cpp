// Mouse commands run as scripts through the real runner on the simulated desktop; the
// desktop's trace shows every message posted and every system-input call made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "base/message_catalog.h"
#include "base/numbers.h"
#include "base/words.h"
#include "engine/command_table.h"
#include "engine/mouse_commands.h"
#include "engine/random_source.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

using Lines = std::vector<std::string>;

// The client's client area begins at screen point (104, 80), the notepad's at
// (1008, 150); the cursor starts at (500, 400).
constexpr const char* kScenario = R"({
  "screen": {"width": 1920, "height": 1080},
  "cursor": {"x": 500, "y": 400},
  "windows": [
    {"handle": 1001, "class": "Ultima Online", "title": "Ultima Online - Hero", "pid": 4242,
     "rect": [100, 50, 908, 692], "client": [4, 30, 804, 630]},
    {"handle": 2001, "class": "Notepad", "title": "notes.txt - Notepad", "pid": 5150,
     "rect": [1000, 100, 1600, 600], "client": [8, 50, 592, 492]}
  ],
  "processes": [{"pid": 4242, "name": "client.exe"}, {"pid": 5150, "name": "notepad.exe"}]
})";

// These handles must match kScenario. The client is the default target of the helpers below, and
// the notepad is reached only by clicks with abs.
constexpr uint64_t kClient = 1001;
constexpr uint64_t kNotes = 2001;
// The values are in decimal because the trace prints decimal numbers.
constexpr uint32_t kSetCursor = 32, kMove = 512, kLDown = 513, kLUp = 514, kRDown = 516;
// A posted wheel carries notches times 120 in the high word of wParam and 1 in the low word. Three
// notches up are 360 * 65536 + 1 = 23592961; five down are -600, stored as 64936, giving
// 4255645697. The signed word holds at most 273 notches, 32760, which is where large amounts end.
constexpr uint32_t kRUp = 517, kMDown = 519, kMUp = 520, kWheel = 522, kChar = 258;

// A point in a mouse message, written as the documented y * 65536 + x; negative
// coordinates are written out as numbers in the cases themselves.
uint64_t At(uint64_t x, uint64_t y) {
  // At(100, 200) is 200 * 65536 + 100 = 13107300. The arguments are unsigned, so this form suits
  // only points that are not negative.
  return y * 65536 + x;
}

// Builds a trace line exactly as the desktop writes it, with the same key order and no blanks,
// because the tests compare whole strings. A post that fails has an extra "ok":false and is
// written out by hand in its case.
std::string Message(const std::string& op, uint64_t hwnd, uint32_t msg, uint64_t wparam,
                    uint64_t lparam) {
  return R"({"op":")" + op + R"(","hwnd":)" + std::to_string(hwnd) + R"(,"msg":)" +
         std::to_string(msg) + R"(,"wparam":)" + std::to_string(wparam) + R"(,"lparam":)" +
         std::to_string(lparam) + "}";
}
// The window comes last so that it can default to the client; only the abs cases name another.
std::string Post(uint32_t msg, uint64_t wparam, uint64_t lparam, uint64_t hwnd = kClient) {
  return Message("post", hwnd, msg, wparam, lparam);
}
// The p-commands are traced under their own op, post2, so a command that took the wrong posting
// routine fails even when its message is right.
std::string Post2(uint32_t msg, uint64_t wparam, uint64_t lparam) {
  return Message("post2", kClient, msg, wparam, lparam);
}
// WM_SETCURSOR: the window in wParam, the client-area code 1 and the message to come.
std::string Sc(uint32_t msg, const std::string& op = "post", uint64_t hwnd = kClient) {
  // For a left press this gives 513 * 65536 + 1 = 33619969 in lParam.
  return Message(op, hwnd, kSetCursor, hwnd, uint64_t{msg} * 65536 + 1);
}
// Takes a screen point. A command given the client point 100 200 therefore expects Cursor(204,
// 280), the client area's origin (104, 80) added.
std::string Cursor(int x, int y) {
  return R"({"op":"cursor","x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}";
}
// The flags are those of Windows mouse input: 2 and 4 press and release left, 8 and 16 right, 32
// and 64 middle, and 0x800 turns the wheel by data. The zero defaults fit events that act wherever
// the cursor already stands.
std::string Mouse(uint32_t flags, int dx = 0, int dy = 0, int data = 0) {
  return R"({"op":"mouse","flags":)" + std::to_string(flags) + R"(,"dx":)" + std::to_string(dx) +
         R"(,"dy":)" + std::to_string(dy) + R"(,"data":)" + std::to_string(data) + "}";
}

Lines TraceLines(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "say X Y" sets the click offsets, as set clickoffsetx and clickoffsety do.
void SetOffsets(TScanThread& runner) {
  // Word 0 is the command itself, so the offsets are words 1 and 2 of the scanned line.
  runner.ClickOffsetX = StrToIntStrict(RawWord(runner.ScannedLine, 1).text);
  runner.ClickOffsetY = StrToIntStrict(RawWord(runner.ScannedLine, 2).text);
}

// The mouse options a case may change. Only kleft217 starts on, and then the system-input events
// carry 0, 0 instead of the screen point.
struct Switches {
  bool moveBack = false;
  bool moveBefore = false;
  bool newMethod = false;
  bool kleft217 = true;
};

// One script on a fresh desktop with its own trace.
class MouseRun {
 public:
  // The harness gets the address of the trace, and its environment the addresses of mouse and
  // random, so all three must outlive it. The options and the seed are set here, before a script
  // starts.
  explicit MouseRun(Switches switches = {}, uint64_t seed = 1) : h(true, kScenario, &trace) {
    mouse.moveMouseBack = switches.moveBack;
    mouse.moveMouseBeforeClick = switches.moveBefore;
    mouse.useNewClickMethod = switches.newMethod;
    mouse.useKleft217 = switches.kleft217;
    random.Seed(seed);
    h.environment.mouse = &mouse;
    h.environment.random = &random;
    // Replaces the handler of say for this harness only, which lets a script set the offsets
    // between two clicks.
    h.commands[static_cast<size_t>(CommandIndex("say"))] = SetOffsets;
  }
  // The trace of the script's lines; end_script is added.
  Lines Run(Lines script) {
    script.push_back("end_script");
    EXPECT_TRUE(h.Start(script));
    EXPECT_TRUE(h.WaitIdle());
    // The trace is read only once the runner is idle, when it no longer writes. The stream is not
    // cleared, so a second Run on the same object would return the first run's lines too.
    return TraceLines(trace.str());
  }

  // The order of these members matters: they are built from top to bottom and destroyed in
  // reverse, so the harness, which points at the other three, is last.
  std::ostringstream trace;
  MouseOptions mouse;
  RandomSource random;
  EngineHarness h;
};

// One row of the table: a script and the entire trace it must leave. The switches have a default
// so that rows without special options can omit them.
struct TraceCase {
  const char* name;
  Lines script;
  Lines trace;
  Switches switches = {};
};

// The catalogue's language is shared by the whole process. English is set because a test below
// compares message text, and the built-in language is put back so that later tests don't inherit
// it.
class MouseCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { MessageCatalog::SetLanguageBase(kLanguageEnglish); }
  void TearDown() override { MessageCatalog::SetLanguageBase(kLanguageBuiltIn); }
};

// The whole trace is compared, so a case fails on a missing, extra or misplaced call as well as on
// a wrong value. This is how the cases show that some commands send no second move and no release
// announcement.
TEST_F(MouseCommandsTest, CommandsDeliverTheirMessagesAndInput) {
  // Designated initialisers leave the other switches at their defaults, so kleft217 stays on here.
  const Switches moveBack{.moveBack = true};
  const Switches newMethod{.newMethod = true};
  // Negative coordinates wrap within their own 16 bits. For 10 -20 the high word is 65516, and
  // 65516 * 65536 + 10 = 4293656586; for -1 5 it is 5 * 65536 + 65535 = 393215. With abs the point
  // is turned into the found window's client point: 1100 300 over the notepad is (1100 - 1008, 300
  // - 150) = (92, 150). Over no window the screen point is kept: 900 * 65536 + 1700 = 58984100.
  const std::vector<TraceCase> cases = {
      // Posted clicks and their key-state values.
      {"left moves, announces, presses and releases at the client point",
       {"left 100 200"},
       {Sc(kMove), Post(kMove, 1, At(100, 200)), Sc(kLDown), Post(kLDown, 1, At(100, 200)),
        Post(kLUp, 1, At(100, 200))}},
      {"right moves again with the button held and announces the release",
       {"right 10 20"},
       {Sc(kMove), Post(kMove, 2, At(10, 20)), Sc(kRDown), Post(kRDown, 2, At(10, 20)), Sc(kMove),
        Post(kMove, 2, At(10, 20)), Sc(kRUp), Post(kRUp, 2, At(10, 20))}},
      {"middle carries 0x0011",
       {"middle 10 20"},
       {Sc(kMove), Post(kMove, 0x11, At(10, 20)), Sc(kMDown), Post(kMDown, 0x11, At(10, 20)),
        Post(kMUp, 0x11, At(10, 20))}},
      {"double_left is the left click twice",
       {"double_left 1 2"},
       {Sc(kMove), Post(kMove, 1, At(1, 2)), Sc(kLDown), Post(kLDown, 1, At(1, 2)),
        Post(kLUp, 1, At(1, 2)), Sc(kMove), Post(kMove, 1, At(1, 2)), Sc(kLDown),
        Post(kLDown, 1, At(1, 2)), Post(kLUp, 1, At(1, 2))}},
      {"double_right carries 0x0003 and announces each release",
       {"double_right 1 2"},
       {Sc(kMove), Post(kMove, 3, At(1, 2)), Sc(kRDown), Post(kRDown, 3, At(1, 2)), Sc(kRUp),
        Post(kRUp, 3, At(1, 2)), Sc(kMove), Post(kMove, 3, At(1, 2)), Sc(kRDown),
        Post(kRDown, 3, At(1, 2)), Sc(kRUp), Post(kRUp, 3, At(1, 2))}},
      {"presses and releases post one message",
       {"left_down 5 6", "right_up 5 6", "middle_down 5 6", "middle_up 5 6"},
       {Post(kLDown, 1, At(5, 6)), Post(kRUp, 2, At(5, 6)), Post(kMDown, 0x11, At(5, 6)),
        Post(kMUp, 0x11, At(5, 6))}},
      {"the new click method presses before announcing, for left",
       {"left 1 2"},
       {Sc(kMove), Post(kMove, 1, At(1, 2)), Post(kLDown, 1, At(1, 2)), Sc(kLDown),
        Post(kLDown, 1, At(1, 2)), Post(kLUp, 1, At(1, 2))},
       newMethod},
      {"the new click method for right releases with the button's flag",
       {"right 1 2"},
       {Sc(kMove), Post(kMove, 2, At(1, 2)), Post(kRDown, 2, At(1, 2)), Sc(kRDown),
        Post(kRDown, 2, At(1, 2)), Post(kRUp, 2, At(1, 2))},
       newMethod},
      {"the new click method leaves double clicks and middle alone",
       {"double_left 1 2", "middle 1 2"},
       {Sc(kMove), Post(kMove, 1, At(1, 2)), Sc(kLDown), Post(kLDown, 1, At(1, 2)),
        Post(kLUp, 1, At(1, 2)), Sc(kMove), Post(kMove, 1, At(1, 2)), Sc(kLDown),
        Post(kLDown, 1, At(1, 2)), Post(kLUp, 1, At(1, 2)), Sc(kMove), Post(kMove, 0x11, At(1, 2)),
        Sc(kMDown), Post(kMDown, 0x11, At(1, 2)), Post(kMUp, 0x11, At(1, 2))},
       newMethod},
      // The alternative posting routine.
      {"pright goes through the alternative routine without the second move",
       {"pright 7 8"},
       {Sc(kMove, "post2"), Post2(kMove, 2, At(7, 8)), Sc(kRDown, "post2"),
        Post2(kRDown, 2, At(7, 8)), Post2(kRUp, 2, At(7, 8))}},
      {"double_pright carries 0x0003; pmiddle_up one message",
       {"double_pright 7 8", "pmiddle_up 7 8"},
       {Sc(kMove, "post2"), Post2(kMove, 3, At(7, 8)), Sc(kRDown, "post2"),
        Post2(kRDown, 3, At(7, 8)), Post2(kRUp, 3, At(7, 8)), Sc(kMove, "post2"),
        Post2(kMove, 3, At(7, 8)), Sc(kRDown, "post2"), Post2(kRDown, 3, At(7, 8)),
        Post2(kRUp, 3, At(7, 8)), Post2(kMUp, 0x11, At(7, 8))}},
      // Points.
      {"a negative y (the title bar) stays negative in the high word",
       {"left_down 10 -20"},
       {Post(kLDown, 1, 4293656586u)}},
      {"a negative x does not borrow from y", {"left_down -1 5"}, {Post(kLDown, 1, 393215)}},
      {"words may be separated by commas; the comment is cut",
       {"left_down 100, 200 // first slot"},
       {Post(kLDown, 1, At(100, 200))}},
      {"the click offsets move every click",
       {"say 5 -3", "left_down 0 10", "kleft_up 0 10"},
       {Post(kLDown, 1, At(5, 7)), Cursor(109, 87), Mouse(4)}},
      {"abs clicks the window under the screen point at its client point",
       {"left_down 1100 300 abs"},
       {Cursor(1100, 300), Post(kLDown, 1, At(92, 150), kNotes)}},
      {"abs may stand anywhere after y, in any case, before the ranges",
       {"right_up 1100 300 ABS 0 0"},
       {Cursor(1100, 300), Post(kRUp, 2, At(92, 150), kNotes)}},
      {"abs over no window posts to no window and goes on",
       {"left_down 1700 900 abs"},
       {Cursor(1700, 900),
        R"({"op":"post","hwnd":0,"msg":513,"wparam":1,"lparam":58984100,"ok":false})"}},
      {"a pair of range words that is not two numbers is no range",
       {"left_down 100 200 5 x 3 3"},
       {Post(kLDown, 1, At(100, 200))}},
      {"a range that ends before it begins moves nothing",
       {"left_down 100 200 -7 -7"},
       {Post(kLDown, 1, At(100, 200))}},
      // System input.
      {"kleft moves the cursor to the screen point and clicks at 0, 0",
       {"kleft 100 200"},
       {Cursor(204, 280), Mouse(2), Mouse(4)}},
      {"without miUseKleft217 the events carry the screen point",
       {"kright 100 200"},
       {Cursor(204, 280), Mouse(8, 204, 280), Mouse(16, 204, 280)},
       {.kleft217 = false}},
      {"double_kmiddle presses and releases twice",
       {"double_kmiddle 0 0"},
       {Cursor(104, 80), Mouse(32), Mouse(64), Mouse(32), Mouse(64)}},
      {"k-commands with abs use the point as given and stay there",
       {"kleft_down 300 400 abs"},
       {Cursor(300, 400), Mouse(2)},
       moveBack},
      // Wheels.
      {"a wheel's amount defaults to x; down is negative whatever the sign",
       {"wheel_down 5 7", "wheel_up -5 7"},
       {Post(kWheel, 4255645697u, At(5, 7)), Post(kWheel, 39321601, 7 * 65536 + 0xFFFB)}},
      {"a whole number after the point is the amount; ranges are not read",
       {"wheel_up 100 200 3 5", "pwheel_down 204 280 abs 3"},
       {Post(kWheel, 23592961, At(100, 200)), Cursor(204, 280),
        Post2(kWheel, 4271374337u, At(100, 200))}},
      {"large amounts scroll the asked way by the most notches that fit",
       {"wheel_down 100 200 1000", "wheel_up 100 200 -100000", "kwheel_down 100 200 300"},
       {Post(kWheel, 2148007937u, At(100, 200)), Post(kWheel, 2146959361u, At(100, 200)),
        Cursor(204, 280), Mouse(0x800, 0, 0, -32760)}},
      {"kwheel_up scrolls by system input",
       {"kwheel_up 1 2 2"},
       {Cursor(105, 82), Mouse(0x800, 0, 0, 240)}},
      // The real cursor.
      {"miMoveMouseBeforeClick puts the cursor on the point first",
       {"left_down 100 200"},
       {Cursor(204, 280), Post(kLDown, 1, At(100, 200))},
       {.moveBefore = true}},
      {"miMoveMouseBack returns the cursor to where the click found it",
       {"left_down 100 200", "kleft_up 100 200"},
       {Post(kLDown, 1, At(100, 200)), Cursor(500, 400), Cursor(204, 280), Mouse(4),
        Cursor(500, 400)},
       moveBack},
      {"move goes to the client point, or to the screen point with abs, offsets added",
       {"move 10 10", "say 1 1", "move 300 400 abs"},
       {Cursor(114, 90), Cursor(301, 401)},
       moveBack},
      // move saves the cursor; left and right clicks by message forget it, other
      // clicks keep it. kleft_down with abs moves the cursor without touching either.
      {"clicks return to where move found the cursor until a left or right click",
       {"move 10 10", "kleft_down 700 700 abs", "middle_down 1 1", "kleft_down 700 700 abs",
        "left 1 1", "kleft_down 700 700 abs", "left_up 1 1"},
       {Cursor(114, 90), Cursor(700, 700), Mouse(2), Post(kMDown, 0x11, At(1, 1)), Cursor(500, 400),
        Cursor(700, 700), Mouse(2), Sc(kMove), Post(kMove, 1, At(1, 1)), Sc(kLDown),
        Post(kLDown, 1, At(1, 1)), Post(kLUp, 1, At(1, 1)), Cursor(500, 400), Cursor(700, 700),
        Mouse(2), Post(kLUp, 1, At(1, 1)), Cursor(700, 700)},
       moveBack},
      // Drag.
      {"drag picks up, moves, types the amount and Enter, and lets go",
       {"drag 10 10 200 200 12"},
       {Sc(kLDown), Post(kLDown, 1, At(10, 10)), Post(kMove, 1, At(200, 200)), Post(kChar, '1', 0),
        Post(kChar, '2', 0), Post(kChar, 13, 0), Post(kLUp, 0, At(200, 200))}},
      {"drag all only presses Enter; without an amount no key is sent",
       {"drag 10 10 200 200 ALL", "drag 1 2 3 4"},
       {Sc(kLDown), Post(kLDown, 1, At(10, 10)), Post(kMove, 1, At(200, 200)), Post(kChar, 13, 0),
        Post(kLUp, 0, At(200, 200)), Sc(kLDown), Post(kLDown, 1, At(1, 2)),
        Post(kMove, 1, At(3, 4)), Post(kLUp, 0, At(3, 4))},
       moveBack},
  };
  for (const TraceCase& c : cases) {
    // A new run for each case keeps click offsets and a saved cursor position from leaking into
    // the next one.
    MouseRun run(c.switches);
    EXPECT_EQ(run.Run(c.script), c.trace) << c.name;
    // An error stop would show a box, so this tells a trace cut short by a fault from one that is
    // merely different.
    EXPECT_TRUE(run.h.host.Texts("message_box").empty()) << c.name;
  }
}

// The x and y of the button-down messages of a trace.
std::vector<std::pair<int, int>> PressPoints(const Lines& trace) {
  std::vector<std::pair<int, int>> points;
  // Matches only left presses with the plain left key state. The WM_SETCURSOR lines that announce
  // a press have message 32 and are passed over.
  const std::string marker = R"("msg":513,"wparam":1,"lparam":)";
  for (const std::string& line : trace) {
    size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    // The marker ends just before the number, and stoull stops at the closing brace.
    uint64_t lparam = std::stoull(line.substr(at + marker.size()));
    // The words are read as unsigned, so a negative coordinate would come out as a large positive
    // one; the ranges tested here stay above zero.
    points.emplace_back(static_cast<int>(lparam & 0xFFFF), static_cast<int>(lparam >> 16));
  }
  return points;
}

TEST_F(MouseCommandsTest, RangesCoverTheirSpanAndRepeatWithTheSeed) {
  // The first pair of range words reaches up from the point and the second pair down: 100 with 5
  // and 3 spans 97 to 105. With one pair the point is the lowest value, so 50 with 4 spans 50 to
  // 54. Two presses in each of 300 rounds give the 600 points expected below.
  const Lines script = {"repeat 300", "left_down 100 200 5 5 3 3", "left_down 50 60 4 2",
                        "end_repeat"};
  MouseRun first({}, 7);
  const Lines trace = first.Run(script);
  std::vector<std::pair<int, int>> points = PressPoints(trace);
  ASSERT_EQ(points.size(), 600u);
  std::vector<int> xs, ys, xs2, ys2;
  // The two commands alternate in the script, so even entries belong to the first and odd entries
  // to the second.
  for (size_t i = 0; i < points.size(); i += 2) {
    xs.push_back(points[i].first);
    ys.push_back(points[i].second);
    xs2.push_back(points[i + 1].first);
    ys2.push_back(points[i + 1].second);
  }
  auto span = [](const std::vector<int>& v) {
    return std::pair{*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
  };
  // Both ends must be hit exactly, which shows that the ranges include them. The fixed seed keeps
  // the draws the same from run to run, so the result does not depend on luck.
  EXPECT_EQ(span(xs), std::pair(97, 105));
  EXPECT_EQ(span(ys), std::pair(197, 205));
  EXPECT_EQ(span(xs2), std::pair(50, 54));
  EXPECT_EQ(span(ys2), std::pair(60, 62));

  // The same seed must repeat the whole trace, and a different one must change it; otherwise the
  // seed would not be reaching the clicks.
  MouseRun again({}, 7);
  EXPECT_EQ(again.Run(script), trace);
  MouseRun other({}, 8);
  EXPECT_NE(other.Run(script), trace);
}

// "send" records the virtual time.
std::vector<uint64_t> stamps;
void Stamp(TScanThread& runner) {
  stamps.push_back(runner.env().desktop.clock().NowMs());
}

// Measures each command by putting a time stamp before and after it. The handler of send is
// replaced in the given run, and n commands yield n + 1 stamps and so n differences, in command
// order.
std::vector<uint64_t> Durations(MouseRun& run, const Lines& commands) {
  // The stamps are shared by the file, so those of an earlier measurement have to go first.
  stamps.clear();
  run.h.commands[static_cast<size_t>(CommandIndex("send"))] = Stamp;
  Lines script{"send"};
  for (const std::string& c : commands) {
    script.push_back(c);
    script.push_back("send");
  }
  run.Run(script);
  std::vector<uint64_t> durations;
  for (size_t i = 1; i < stamps.size(); ++i) durations.push_back(stamps[i] - stamps[i - 1]);
  return durations;
}

// The times are on the virtual clock and therefore exact. With a click delay of 10, left takes one
// delay, double_right two and double_kleft three, while a lone press and a wheel take none. The
// drag takes twice the pick-up delay plus the amount delay, 2 * 2000 + 30 = 4030, with no click
// delay added.
TEST_F(MouseCommandsTest, ClicksHoldForTheClickDelayAndDragsPause) {
  MouseRun run;
  run.h.options.mouseClicksDelay = 10;
  run.mouse.SetPickUpDelayText("2s");
  run.mouse.SetAmountDelayText("30");
  EXPECT_EQ(Durations(run, {"left 1 1", "double_right 1 1", "double_kleft 1 1", "left_down 1 1",
                            "wheel_up 1 1", "drag 1 1 2 2 5"}),
            (std::vector<uint64_t>{10, 20, 30, 0, 0, 4030}));
}

// Covers too few words and words that are not numbers, for a posted click, a system-input click
// and a drag.
TEST_F(MouseCommandsTest, FaultsStopTheScript) {
  // The error stop's message box brings the work window to the front first; nothing
  // else reaches the desktop.
  const Lines scripts[] = {
      {"left 100", "msg not reached"},
      {"kleft 100 abc", "msg not reached"},
      {"drag 1 2 3 x", "msg not reached"},
  };
  for (const Lines& script : scripts) {
    MouseRun run;
    Lines trace = run.Run(script);
    Lines shown = run.h.host.Texts("message_box");
    ASSERT_EQ(shown.size(), 1u) << script[0];
    // A search that may match only at position 0 is a prefix test; whatever follows the heading is
    // left open.
    EXPECT_EQ(shown[0].rfind("(0): Error, check the script!", 0), 0u) << shown[0];
    // Since only the foreground call is traced, the words are checked before the first message or
    // cursor move, and no button is left pressed.
    EXPECT_EQ(trace, Lines{R"({"op":"foreground","hwnd":1001})"}) << script[0];
  }
}

// The pause text is read only after the button is down, so stopping at once would leave the item
// held. The drag is carried through to the release instead, and one box appears although the drag
// pauses on that text twice.
TEST_F(MouseCommandsTest, AnUnreadableDragPauseStopsOnceAndStillLetsGo) {
  MouseRun run;
  run.mouse.SetPickUpDelayText("soon");
  Lines trace = run.Run({"drag 10 10 20 20 5", "msg not reached"});
  EXPECT_EQ(run.h.host.Texts("message_box"), Lines{MessageCatalog::Text(425)});
  // The foreground call between the press and the move marks the moment the box was shown.
  EXPECT_EQ(trace, (Lines{Sc(kLDown), Post(kLDown, 1, At(10, 10)),
                          R"({"op":"foreground","hwnd":1001})", Post(kMove, 1, At(20, 20)),
                          Post(kChar, '5', 0), Post(kChar, 13, 0), Post(kLUp, 0, At(20, 20))}));
}

}  // namespace
}  // namespace kestrix::testing

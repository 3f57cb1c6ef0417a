#include "engine/mouse_commands.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cp1251.h"
#include "base/numbers.h"
#include "base/words.h"
#include "engine/arguments.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"
#include "engine/random_source.h"

namespace kestrix {

using platform::Desktop;
using platform::Hwnd;
using platform::Point;

std::string MouseOptions::PickUpDelayText() const {
  std::lock_guard lock(mutex_);
  return pickUpDelay_;
}

std::string MouseOptions::AmountDelayText() const {
  std::lock_guard lock(mutex_);
  return amountDelay_;
}

void MouseOptions::SetPickUpDelayText(std::string text) {
  std::lock_guard lock(mutex_);
  pickUpDelay_ = std::move(text);
}

void MouseOptions::SetAmountDelayText(std::string text) {
  std::lock_guard lock(mutex_);
  amountDelay_ = std::move(text);
}

MouseOptions& MouseOptionsOf(TScanThread& runner) {
  static MouseOptions defaults;
  return runner.env().mouse ? *runner.env().mouse : defaults;
}

int64_t PointLParam(Point point) {
  uint32_t low = static_cast<uint32_t>(point.x) & 0xFFFF;
  uint32_t high = static_cast<uint32_t>(point.y) & 0xFFFF;
  return static_cast<int64_t>(high << 16 | low);
}

namespace {

constexpr uint32_t kSetCursor = 0x0020;  // WM_SETCURSOR
constexpr int64_t kHitClient = 1;        // HTCLIENT: the cursor is over the client area
constexpr int64_t kWheelDelta = 120;     // one notch of the wheel
// The delta travels in a signed 16-bit word. Larger amounts are cut to the most whole
// notches that fit, so that a big amount still scrolls the way the command says instead
// of wrapping round into the other direction.
constexpr int64_t kMaxWheelNotches = std::numeric_limits<int16_t>::max() / kWheelDelta;
constexpr uint32_t kEventWheel = 0x0800;  // mouse_event's wheel flag
constexpr char kEnter = 13;

enum class Delivery { Posted, Alternative, System };
enum class Action { Click, DoubleClick, Press, Release, WheelDown, WheelUp };
enum class Button { Left, Right, Middle, Wheel };

struct ButtonInfo {
  uint32_t downMessage;
  uint32_t upMessage;
  uint32_t keyFlag;  // the button's bit in a message's key-state value
  uint32_t downEvent;
  uint32_t upEvent;  // mouse_event flags
};
constexpr ButtonInfo kButtonInfo[] = {
    {platform::wm::kLButtonDown, platform::wm::kLButtonUp, 0x0001, 0x0002, 0x0004},
    {platform::wm::kRButtonDown, platform::wm::kRButtonUp, 0x0002, 0x0008, 0x0010},
    {platform::wm::kMButtonDown, platform::wm::kMButtonUp, 0x0010, 0x0020, 0x0040},
};

struct MouseCommand {
  Delivery delivery;
  Action action;
  Button button;
  uint32_t keyState;
};

struct NamedCommand {
  std::string word;
  MouseCommand command;
};

// The key-state value of the posted messages comes from the letters of the command word:
// l, r and m give the left, right and middle flags. So middle carries 0x0011 and
// double_right 0x0003.
uint32_t KeyStateOf(std::string_view word) {
  uint32_t keys = 0;
  if (word.find('l') != std::string_view::npos) keys |= 0x0001;
  if (word.find('r') != std::string_view::npos) keys |= 0x0002;
  if (word.find('m') != std::string_view::npos) keys |= 0x0010;
  return keys;
}

// The 42 button and wheel commands: each delivery prefix ("", p, k) with each button's
// click, double click, press and release, and the two wheels.
std::vector<NamedCommand> ButtonCommands() {
  constexpr std::pair<std::string_view, Delivery> kPrefixes[] = {
      {"", Delivery::Posted}, {"p", Delivery::Alternative}, {"k", Delivery::System}};
  constexpr std::pair<std::string_view, Button> kButtons[] = {
      {"left", Button::Left}, {"right", Button::Right}, {"middle", Button::Middle}};
  std::vector<NamedCommand> commands;
  auto add = [&](std::string word, Delivery delivery, Action action, Button button) {
    uint32_t keys = KeyStateOf(word);
    commands.push_back({std::move(word), {delivery, action, button, keys}});
  };
  for (auto [prefix, delivery] : kPrefixes) {
    for (auto [name, button] : kButtons) {
      std::string word = std::string(prefix) + std::string(name);
      add(word, delivery, Action::Click, button);
      add("double_" + word, delivery, Action::DoubleClick, button);
      add(word + "_down", delivery, Action::Press, button);
      add(word + "_up", delivery, Action::Release, button);
    }
    add(std::string(prefix) + "wheel_down", delivery, Action::WheelDown, Button::Wheel);
    add(std::string(prefix) + "wheel_up", delivery, Action::WheelUp, Button::Wheel);
  }
  return commands;
}

const std::array<std::optional<MouseCommand>, kCommandCount>& CommandsByIndex() {
  static const auto table = [] {
    std::array<std::optional<MouseCommand>, kCommandCount> byIndex{};
    for (const NamedCommand& c : ButtonCommands()) {
      byIndex.at(static_cast<size_t>(CommandIndex(c.word))) = c.command;
    }
    return byIndex;
  }();
  return table;
}

// ---------------------------------------------------------------------------------------
// Parameters.

struct MouseLine {
  int32_t x = 0;
  int32_t y = 0;
  std::string rest;  // the words after y, lower-cased, without the first "abs"
  bool abs = false;
};

// The evaluated remainder is split again, so one variable may hold both coordinates.
MouseLine ReadMouseLine(TScanThread& runner) {
  std::string line = runner.CommandWord + " " + Arg(runner, -1);
  MouseLine m;
  m.x = StrToIntStrict(RawWord(line, 1).text);
  m.y = StrToIntStrict(RawWord(line, 2).text);
  m.rest = Lower1251(RawWord(line, -3).text);
  if (size_t at = m.rest.find("abs"); at != std::string::npos) {
    m.abs = true;
    m.rest.erase(at, 3);
  }
  return m;
}

// The next two words of rest when both are whole numbers, taken out of it.
std::optional<std::pair<int64_t, int64_t>> TakePair(std::string& rest) {
  std::optional<int32_t> a = ParseInt32(RawWord(rest, 0).text);
  std::optional<int32_t> b = ParseInt32(RawWord(rest, 1).text);
  if (!a || !b) return std::nullopt;
  rest = RawWord(rest, -2).text;
  return std::pair<int64_t, int64_t>{*a, *b};
}

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// rx ry reach right of and below the point, lx ly left of and above it: x lands in
// x - |lx| ... x + rx. A range that ends before it begins moves nothing.
int64_t Displace(RandomSource& random, int64_t at, int64_t toEnd, int64_t toStart) {
  int64_t before = std::abs(toStart);
  return at + random.Below(before + toEnd + 1) - before;
}

// The click point in client coordinates (screen ones with abs): the random ranges of the
// line, when withRanges, and the script's click offsets.
Point PlaceClick(TScanThread& runner, MouseLine& m, bool withRanges) {
  std::pair<int64_t, int64_t> right{0, 0};
  std::pair<int64_t, int64_t> left{0, 0};
  if (withRanges) {
    if (auto first = TakePair(m.rest)) {
      right = *first;
      if (auto second = TakePair(m.rest)) left = *second;
    }
  }
  RandomSource& random = RandomOf(runner);
  int64_t x = Displace(random, m.x, right.first, left.first) + runner.ClickOffsetX;
  int64_t y = Displace(random, m.y, right.second, left.second) + runner.ClickOffsetY;
  return {ClampToInt32(x), ClampToInt32(y)};
}

// The amount of a wheel: a whole number written after the point (and abs), or else the
// x coordinate, which older scripts give as the amount.
int32_t WheelDelta(const MouseLine& m, Action action) {
  std::optional<int32_t> own = ParseInt32(RawWord(m.rest, 0).text);
  int64_t notches = std::min<int64_t>(std::abs(int64_t{own.value_or(m.x)}), kMaxWheelNotches);
  int64_t delta = notches * kWheelDelta;
  return static_cast<int32_t>(action == Action::WheelDown ? -delta : delta);
}

struct ClickTarget {
  Hwnd window = 0;
  Point client;
  Point screen;
};

// A relative point is measured from the work window's client area. An absolute one is
// the screen point; posted messages then go to the window that lies there, and the real
// cursor moves to it first.
ClickTarget Locate(TScanThread& runner, Point point, bool abs, bool systemInput) {
  Desktop& desktop = runner.env().desktop;
  ClickTarget target{runner.LineWorkWindow, point, point};
  if (!abs) {
    desktop.ClientToScreen(target.window, target.screen);
    return target;
  }
  if (systemInput) return target;
  desktop.SetCursorPos(point.x, point.y);
  target.window = desktop.WindowFromPoint(point);
  desktop.ScreenToClient(target.window, target.client);
  return target;
}

// ---------------------------------------------------------------------------------------
// Delivery.

// The press is held for MouseClickDelay; a stop cuts the wait short.
void ClickDelay(TScanThread& runner) {
  if (runner.MouseClickDelay > 0) runner.PollingWait(runner.MouseClickDelay);
}

// Posts to one window at one point. The p-commands use the platform's alternative
// posting routine whichever entry of PostMethod the user chose, since the platform
// offers that one routine.
class Poster {
 public:
  Poster(TScanThread& runner, Hwnd window, Point point, bool alternative)
      : desktop_(runner.env().desktop),
        window_(window),
        lparam_(PointLParam(point)),
        alternative_(alternative) {}

  void Post(uint32_t message, uint64_t wparam, int64_t lparam) {
    if (alternative_) {
      desktop_.PostMessage2(window_, message, wparam, lparam);
    } else {
      desktop_.PostMessage(window_, message, wparam, lparam);
    }
  }
  // Tells the window that the cursor is over its client area on the way to a message.
  void SetCursor(uint32_t message) {
    Post(kSetCursor, window_, static_cast<int64_t>(message) << 16 | kHitClient);
  }
  void AtPoint(uint32_t message, uint32_t keys) { Post(message, keys, lparam_); }

 private:
  Desktop& desktop_;
  Hwnd window_;
  int64_t lparam_;
  bool alternative_;
};

// The variants of the posted click. Every click first moves the cursor onto the point
// and announces the press; the variants differ around the press and the release.
struct ClickShape {
  bool pressFirst;      // a bare press before the announced one
  bool moveBeforeUp;    // the cursor moves again with the button held
  bool cursorBeforeUp;  // the release is announced too
  bool upWithFlag;      // the release still carries the button's flag
};
constexpr ClickShape kPlainClick{false, false, false, false};
constexpr ClickShape kRightClick{false, true, true, false};
constexpr ClickShape kDoubleRightClick{false, false, true, false};
constexpr ClickShape kNewMethodClick{true, false, false, true};

ClickShape ShapeOf(const MouseCommand& c, bool newMethod) {
  bool plain = c.delivery == Delivery::Posted;
  bool plainRight = plain && c.button == Button::Right;
  if (c.action == Action::DoubleClick) return plainRight ? kDoubleRightClick : kPlainClick;
  if (newMethod && plain && c.button != Button::Middle) return kNewMethodClick;
  return plainRight ? kRightClick : kPlainClick;
}

void PostClick(TScanThread& runner, Poster& poster, const MouseCommand& c, ClickShape shape) {
  const ButtonInfo& b = kButtonInfo[static_cast<size_t>(c.button)];
  const uint32_t keys = c.keyState;
  poster.SetCursor(platform::wm::kMouseMove);
  poster.AtPoint(platform::wm::kMouseMove, keys);
  if (shape.pressFirst) poster.AtPoint(b.downMessage, keys);
  poster.SetCursor(b.downMessage);
  poster.AtPoint(b.downMessage, keys | b.keyFlag);
  ClickDelay(runner);
  if (shape.moveBeforeUp) {
    poster.SetCursor(platform::wm::kMouseMove);
    poster.AtPoint(platform::wm::kMouseMove, keys | b.keyFlag);
  }
  if (shape.cursorBeforeUp) poster.SetCursor(b.upMessage);
  poster.AtPoint(b.upMessage, shape.upWithFlag ? keys | b.keyFlag : keys);
}

// The wheel message: the key state in the low word of wParam, the delta in the high one.
uint64_t WheelWParam(uint32_t keys, int32_t delta) {
  return (static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16) | (keys & 0xFFFF);
}

void DeliverPosted(TScanThread& runner, const MouseCommand& c, const ClickTarget& target,
                   int32_t wheelDelta) {
  Poster poster(runner, target.window, target.client, c.delivery == Delivery::Alternative);
  if (c.button == Button::Wheel) {
    poster.AtPoint(platform::wm::kMouseWheel, WheelWParam(c.keyState, wheelDelta));
    return;
  }
  const ButtonInfo& b = kButtonInfo[static_cast<size_t>(c.button)];
  if (c.action == Action::Press) {
    poster.AtPoint(b.downMessage, c.keyState);
  } else if (c.action == Action::Release) {
    poster.AtPoint(b.upMessage, c.keyState);
  } else {
    const ClickShape shape = ShapeOf(c, MouseOptionsOf(runner).useNewClickMethod);
    PostClick(runner, poster, c, shape);
    if (c.action == Action::DoubleClick) PostClick(runner, poster, c, shape);
  }
}

// System input acts wherever the cursor is, so the cursor goes to the point first. The
// button events carry the point, or 0, 0 with miUseKleft217 (the events carry no move
// flag, so the system ignores the point either way).
void DeliverSystem(TScanThread& runner, const MouseCommand& c, const ClickTarget& target,
                   int32_t wheelDelta) {
  Desktop& desktop = runner.env().desktop;
  desktop.SetCursorPos(target.screen.x, target.screen.y);
  const Point at = MouseOptionsOf(runner).useKleft217 ? Point{} : target.screen;
  auto event = [&](uint32_t flags, int32_t data) { desktop.MouseEvent(flags, at.x, at.y, data); };
  if (c.button == Button::Wheel) {
    event(kEventWheel, wheelDelta);
    return;
  }
  const ButtonInfo& b = kButtonInfo[static_cast<size_t>(c.button)];
  if (c.action != Action::Release) event(b.downEvent, 0);
  if (c.action == Action::Press) return;
  if (c.action != Action::Release) ClickDelay(runner);
  event(b.upEvent, 0);
  if (c.action != Action::DoubleClick) return;
  ClickDelay(runner);
  event(b.downEvent, 0);
  ClickDelay(runner);
  event(b.upEvent, 0);
}

// Left and right clicks by message forget where move found the cursor: later clicks
// return it to wherever it is when they begin.
bool ForgetsSavedCursor(const MouseCommand& c) {
  return c.delivery != Delivery::System &&
         (c.action == Action::Click || c.action == Action::DoubleClick) &&
         (c.button == Button::Left || c.button == Button::Right);
}

void RunButtonCommand(TScanThread& runner, const MouseCommand& c) {
  Desktop& desktop = runner.env().desktop;
  MouseOptions& options = MouseOptionsOf(runner);
  MouseLine line = ReadMouseLine(runner);
  const bool wheel = c.button == Button::Wheel;
  const int32_t wheelDelta = wheel ? WheelDelta(line, c.action) : 0;
  Point point = PlaceClick(runner, line, !wheel);
  ClickTarget target = Locate(runner, point, line.abs, c.delivery == Delivery::System);
  Point back = runner.SavedCursorPos != Point{} ? runner.SavedCursorPos : desktop.GetCursorPos();
  if (options.moveMouseBeforeClick) desktop.SetCursorPos(target.screen.x, target.screen.y);
  if (c.delivery == Delivery::System) {
    DeliverSystem(runner, c, target, wheelDelta);
  } else {
    DeliverPosted(runner, c, target, wheelDelta);
  }
  if (!line.abs && options.moveMouseBack && back != Point{}) desktop.SetCursorPos(back.x, back.y);
  if (ForgetsSavedCursor(c)) runner.SavedCursorPos = {};
}

// One handler serves all button and wheel commands; the command word tells them apart.
void ButtonCommand(TScanThread& runner) {
  int index = CommandIndex(runner.CommandWord);
  if (index < 0) return;
  if (const auto& command = CommandsByIndex()[static_cast<size_t>(index)]) {
    RunButtonCommand(runner, *command);
  }
}

// move keeps the cursor position it found, so that the next click can return there.
void Move(TScanThread& runner) {
  Desktop& desktop = runner.env().desktop;
  runner.SavedCursorPos = desktop.GetCursorPos();
  MouseLine line = ReadMouseLine(runner);
  Point point = PlaceClick(runner, line, true);
  if (!line.abs) desktop.ClientToScreen(runner.LineWorkWindow, point);
  desktop.SetCursorPos(point.x, point.y);
}

// A pause of the drag. Once a stop is asked for (also by an unreadable pause, which has
// reported itself), the drag finishes without its pauses, so the item is still let go.
void DragPause(TScanThread& runner, const std::string& delayText) {
  if (!runner.StopRequested()) runner.DelayRoutine(delayText);
}

// The amount answers the game client's amount dialog: its characters and Enter; "all"
// takes the dialog's default with Enter alone.
void TypeAmount(Poster& poster, const std::string& amount) {
  if (amount.empty()) return;
  if (amount != "all") {
    for (char c : amount) poster.Post(platform::wm::kChar, static_cast<unsigned char>(c), 0);
  }
  poster.Post(platform::wm::kChar, kEnter, 0);
}

void Drag(TScanThread& runner) {
  auto coordinate = [&](int n) { return IntArg(runner, n); };
  const Point from{coordinate(1), coordinate(2)};
  const Point to{coordinate(3), coordinate(4)};
  MouseOptions& options = MouseOptionsOf(runner);
  Poster poster(runner, runner.LineWorkWindow, from, false);
  poster.SetCursor(platform::wm::kLButtonDown);
  poster.AtPoint(platform::wm::kLButtonDown, 0x0001);
  DragPause(runner, options.PickUpDelayText());
  poster.Post(platform::wm::kMouseMove, 0x0001, PointLParam(to));
  DragPause(runner, options.PickUpDelayText());
  TypeAmount(poster, Lower1251(Arg(runner, 5)));
  DragPause(runner, options.AmountDelayText());
  poster.Post(platform::wm::kLButtonUp, 0, PointLParam(to));
}

}  // namespace

void RegisterMouseCommands(CommandHandlers& commands) {
  for (const NamedCommand& c : ButtonCommands()) {
    commands.at(static_cast<size_t>(CommandIndex(c.word))) = ButtonCommand;
  }
  commands[static_cast<size_t>(CommandIndex("move"))] = Move;
  commands[static_cast<size_t>(CommandIndex("drag"))] = Drag;
}

}  // namespace kestrix

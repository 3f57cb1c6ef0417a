// The reserved words that need neither the game client nor a later layer: timers, time
// and date, the script's own state, screen and cursor, options, colour constants, size.
#include <chrono>
#include <ctime>
#include <mutex>
#include <random>
#include <stdexcept>
#include <utility>

#include "base/cp1251.h"
#include "base/local_time.h"
#include "base/words.h"
#include "values/substitution.h"

#include "base/numbers.h"
#include "base/script_error.h"
#include "engine/options.h"
#include "engine/random_source.h"
#include "engine/stores.h"
#include "values/calc_expression.h"
#include "values/eval_word.h"

namespace kestrix {

namespace {

// Throws for a name missing from kReservedWords, so a misspelt word shows up at registration and
// not when a script uses it.
int IndexOf(std::string_view name) {
  for (int i = 0; i < kReservedWordCount; ++i) {
    if (kReservedWords[static_cast<size_t>(i)] == name) return i;
  }
  throw std::logic_error("no reserved word " + std::string(name));
}

ReservedValue Text(std::string text) { return {Outcome::Insert, std::move(text)}; }
ReservedValue Number(int64_t value) { return Text(std::to_string(value)); }

// Text results are quoted for conditions, so that they stay one operand.
ReservedValue QuotedForConditions(const ReservedCall& call, std::string text) {
  if (call.context.mode == EvalMode::SupOpOnly) text = "\"" + text + "\"";
  return Text(std::move(text));
}

// Reads the tick clock through the target script's environment; the timer words subtract a stored
// start tick from it.
uint32_t Now(const ReservedCall& call) { return call.target.env().desktop.clock().TickCount(); }

// N counts from 0: timer1 reads slot 0 and timer4 slot 3.
template <size_t N>
ReservedValue TimerValue(ReservedCall& call) {
  return Number(Now(call) - call.target.TimerStartTicks[N].load());
}

std::tm LocalNow() {
  return LocalTimeOf(std::time(nullptr));
}

// Times are written H:mm:ss, the 24-hour long time format: hour without a leading zero.
std::string Formatted(const char* format) {
  std::tm local = LocalNow();
  // Holds 15 characters and the terminating zero. The result of strftime is not checked, so a
  // longer format needs a larger buffer.
  char buffer[16];
  std::strftime(buffer, sizeof buffer, format, &local);
  return buffer;
}

// Goes through a number to lose the leading zero: nine o'clock gives "9", while minute nine comes
// from "%M" as "09".
ReservedValue Hour(ReservedCall&) { return Number(LocalNow().tm_hour); }

platform::Rect Screen(const ReservedCall& call) {
  return call.context.runner.env().desktop.ScreenRect();
}

platform::Point Cursor(const ReservedCall& call) {
  return call.context.runner.env().desktop.GetCursorPos();
}

// The cursor relative to the client area of the work window; with none, on the screen.
platform::Point CursorInClient(const ReservedCall& call) {
  platform::Point point = Cursor(call);
  platform::Desktop& desktop = call.context.runner.env().desktop;
  // Starts as a copy because the conversion works in place; when it fails, the untouched screen
  // point is returned instead.
  platform::Point client = point;
  if (desktop.ScreenToClient(call.target.WorkWindow, client)) return client;
  return point;
}

ReservedValue Flag(bool value) { return Text(value ? "1" : "0"); }

const RunnerOptions& Options(const ReservedCall& call) {
  return call.context.runner.env().options;
}

// Strips characters from both ends until IsWordChar accepts one; those in the middle stay. The
// cast keeps letters above 127 from reaching IsWordChar as negative values. A text without any
// word character becomes empty.
std::string TrimNonWord(std::string text) {
  auto isWord = [](char c) { return IsWordChar(static_cast<unsigned char>(c)); };
  size_t first = 0, last = text.size();
  while (first < last && !isWord(text[first])) ++first;
  while (last > first && !isWord(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// "%name.ref [index]" split into the store, the array name and the index text.
struct ArrayArgument {
  // The script whose arrays are read: the calling one unless the name carries a reference.
  TScanThread* store;
  std::string name;
  std::optional<std::string> index;
};

// Expects a leading "%", which it skips. For "%items.2 [3 1" the name part is "items.2 "; its
// trailing blank goes, ".2" selects the store through ReferencedRunner, "items" remains as the
// name and "3 1" is evaluated as the index.
ArrayArgument ParseArrayArgument(ReservedCall& call, const std::string& argument) {
  size_t bracket = argument.find('[');
  std::string name = argument.substr(1, bracket == std::string::npos ? std::string::npos
                                                                     : bracket - 1);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  TScanThread* store = &call.context.runner;
  // Only the part before the bracket is searched, so a dot inside the index is not taken for a
  // script reference.
  if (size_t dot = name.find('.'); dot != std::string::npos) {
    store = &ReferencedRunner(call.context.runner, name.substr(dot + 1));
    name.erase(dot);
  }
  std::optional<std::string> index;
  // Evaluated in the calling script's context even when the array belongs to another script.
  if (bracket != std::string::npos) index = call.Evaluate(argument.substr(bracket + 1));
  return {store, name, index};
}

// size (argument): the length of a variable's value, the rows of an array, the columns
// of its rows or the length of an element; the length of any other text as written.
std::string SizeOf(ReservedCall& call, const std::string& raw) {
  std::string argument = TrimNonWord(raw);
  // A lone "#" or "$" has no variable name and falls through to be measured as plain text, giving
  // 1.
  if (argument.size() > 1 && (argument[0] == '#' || argument[0] == '$')) {
    return std::to_string(call.Evaluate(argument).size());
  }
  // Plain text is measured without evaluation, after trimming: "abc" gives 3.
  if (argument.size() < 2 || argument[0] != '%') return std::to_string(argument.size());
  ArrayArgument array = ParseArrayArgument(call, argument);
  auto dims = GetArraySize(*array.store, array.name);
  // The ScriptErrors thrown from here on do not reach the script line: Size turns them into "-1".
  if (!dims) throw ScriptError(kRangeError, "no array %" + array.name);
  if (!array.index) return std::to_string(dims->rows);
  // The prefix takes the place of word 0, so that word 1 is the row and word 2 the column: "3 1"
  // becomes "calc 3 1".
  std::string line = "calc " + *array.index;
  int64_t row = StrToInt64Strict(RawWord(line, 1).text);
  std::string column = RawWord(line, 2).text;
  // Rows and columns count from 1. The test for values below 1 comes first, so the cast to
  // unsigned never sees a negative number.
  if (row < 1 || static_cast<uint64_t>(row) > dims->rows) {
    throw ScriptError(kRangeError, "no row " + std::to_string(row));
  }
  // A row alone asks for the number of columns; with both numbers the length of that element is
  // returned.
  if (column.empty()) return std::to_string(dims->cols);
  int64_t col = StrToInt64Strict(column);
  if (col < 1 || static_cast<uint64_t>(col) > dims->cols) {
    throw ScriptError(kRangeError, "no column " + column);
  }
  return std::to_string(ReadArrayElement(*array.store, array.name, static_cast<size_t>(row),
                                         static_cast<size_t>(col))
                            .size());
}

// Without an argument list the word is removed from the text, whereas Random keeps its name. Only
// a ScriptError becomes "-1"; other exceptions pass on.
ReservedValue Size(ReservedCall& call) {
  std::optional<std::string> argument = call.TakeArguments();
  if (!argument) return {Outcome::Remove, ""};
  try {
    return Text(SizeOf(call, *argument));
  } catch (const ScriptError&) {
    return Text("-1");
  }
}

// random (n): 0 <= r < n from the program's random source (RandomOf); "-1"
// when n does not compute to a whole number above 0.
ReservedValue Random(ReservedCall& call) {
  std::optional<std::string> argument = call.TakeArguments();
  if (!argument) return {Outcome::KeepName, ""};
  CalcResult computed = CalcExpression(TrimNonWord(call.Evaluate(*argument)));
  std::optional<int64_t> n = computed.code == 0 ? ParseInt64(computed.result) : std::nullopt;
  if (!n || *n <= 0) return Text("-1");
  return Number(RandomOf(call.context.runner).Below(*n));
}

struct Constant {
  const char* name;
  // For example, clolive is 32896 = 128 * 256 + 128: green and red at 128, blue at 0.
  uint32_t value;
};
// Colour numbers: red in the low byte, blue in the third.
constexpr Constant kColours[] = {
    {"claqua", 16776960}, {"clblack", 0},          {"clblue", 16711680},  {"cldkgray", 8421504},
    {"clfuchsia", 16711935}, {"clgray", 8421504},  {"clgreen", 32768},    {"cllime", 65280},
    {"clltgray", 12632256}, {"clmaroon", 128},     {"clnavy", 8388608},   {"clolive", 32896},
    {"clpurple", 8388736}, {"clred", 255},         {"clsilver", 12632256}, {"clteal", 8421376},
    {"clwhite", 16777215}, {"clyellow", 65535},
};

// The row of kColours is a template argument, so the handler needs no stored state.
template <size_t I>
ReservedValue Colour(ReservedCall&) {
  return Number(kColours[I].value);
}

// The fold registers one handler per row. Each name must also be in kReservedWords, or IndexOf
// throws.
template <size_t... I>
void AddColours(ReservedWordTable& words, std::index_sequence<I...>) {
  (words.Register(IndexOf(kColours[I].name), Colour<I>), ...);
}

}  // namespace

// Handlers read from two places. call.target is the script the word refers to, and timers, offsets
// and work windows come from it; call.context.runner is the script being evaluated, and error
// level, delimiter, options, screen and cursor come from there. Choosing the wrong one shows only
// when a script refers to another.
void RegisterBasicReservedWords(ReservedWordTable& words) {
  auto add = [&](std::string_view name, ReservedWordFn fn) { words.Register(IndexOf(name), fn); };
  add("timer", [](ReservedCall& c) { return Number(Now(c) - c.target.StartTick.load()); });
  add("timer1", TimerValue<0>);
  add("timer2", TimerValue<1>);
  add("timer3", TimerValue<2>);
  add("timer4", TimerValue<3>);
  add("hour", Hour);
  // Minutes, seconds, months and days stay text to keep their two digits, such as "05".
  add("min", [](ReservedCall&) { return Text(Formatted("%M")); });
  add("sec", [](ReservedCall&) { return Text(Formatted("%S")); });
  add("year", [](ReservedCall&) { return Text(Formatted("%Y")); });
  add("month", [](ReservedCall&) { return Text(Formatted("%m")); });
  add("day", [](ReservedCall&) { return Text(Formatted("%d")); });
  add("errorlevel", [](ReservedCall& c) { return Number(c.context.runner.ErrorLevel); });
  add("delimiter",
      [](ReservedCall& c) { return QuotedForConditions(c, c.context.runner.Delimiter); });
  add("linedelay", [](ReservedCall& c) { return Text(c.target.LineDelay.Get()); });
  // Leading "^" characters are dropped: "^^main" gives "main". A name of nothing else makes the
  // search return npos, which min limits to the size, so the result is empty and substr does not
  // throw.
  add("current_script", [](ReservedCall& c) {
    const std::string& name = c.target.ScriptName;
    return Text(name.substr(std::min(name.find_first_not_of('^'), name.size())));
  });
  // A reference to a script reads its current WorkWindow; without one the word gives
  // LineWorkWindow, the value plug-in calls are handed too.
  add("workwindow", [](ReservedCall& c) {
    return Number(static_cast<int64_t>(c.referenced ? c.target.WorkWindow.load()
                                                    : c.target.LineWorkWindow));
  });
  add("workwindowpid", [](ReservedCall& c) { return Number(c.target.WorkProcessId.load()); });
  add("clickoffsetx", [](ReservedCall& c) { return Number(c.target.ClickOffsetX.load()); });
  add("clickoffsety", [](ReservedCall& c) { return Number(c.target.ClickOffsetY.load()); });
  add("findoffsetx", [](ReservedCall& c) { return Number(c.target.FindOffsetX.load()); });
  add("findoffsety", [](ReservedCall& c) { return Number(c.target.FindOffsetY.load()); });
  add("showscriptprocessing",
      [](ReservedCall& c) { return Flag(Options(c).showScriptProcessing); });
  add("stopscrunknowncommand",
      [](ReservedCall& c) { return Flag(Options(c).stopOnUnknownCommand); });
  add("showtimervar", [](ReservedCall& c) { return Flag(Options(c).showTimerVar); });
  // One screen: the desktop and the monitor have the screen's size.
  for (const char* name : {"screenwidth", "desktopwidth", "monitorwidth"}) {
    add(name, [](ReservedCall& c) { return Number(Screen(c).Width()); });
  }
  for (const char* name : {"screenheight", "desktopheight", "monitorheight"}) {
    add(name, [](ReservedCall& c) { return Number(Screen(c).Height()); });
  }
  add("monitor", [](ReservedCall& c) { return Number(c.context.runner.Monitor); });
  // Each of these words asks for the cursor anew, so x and y can come from two different moments
  // if the mouse moves between them.
  add("mousepos_x", [](ReservedCall& c) { return Number(CursorInClient(c).x); });
  add("mousepos_y", [](ReservedCall& c) { return Number(CursorInClient(c).y); });
  add("mouseposabs_x", [](ReservedCall& c) { return Number(Cursor(c).x); });
  add("mouseposabs_y", [](ReservedCall& c) { return Number(Cursor(c).y); });
  add("size", Size);
  add("random", Random);
  // The sequence takes its length from the table, so a new colour row is registered without a
  // change here.
  AddColours(words, std::make_index_sequence<std::size(kColours)>());
}

}  // namespace kestrix

#include "engine/set_command.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "base/numbers.h"
#include "base/script_error.h"
#include "base/words.h"
#include "client/game_client.h"
#include "engine/arguments.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"
#include "engine/message_commands.h"
#include "engine/message_ids.h"
#include "engine/options.h"
#include "engine/stores.h"
#include "engine/thread_priority.h"

namespace kestrix {

void SetTargets::Register(std::string lowerName, SetTargetHandler handler, bool computed) {
  entries_[std::move(lowerName)] = Entry{std::move(handler), computed};
}

const SetTargets::Entry* SetTargets::Find(std::string_view lowerName) const {
  auto it = entries_.find(lowerName);
  return it == entries_.end() ? nullptr : &it->second;
}

int SetTargets::ReservedWordIndex(std::string_view lowerName) const {
  return reservedWordIndex_ ? reservedWordIndex_(lowerName) : -1;
}

namespace {

constexpr size_t kClipboardRetries = 250;
constexpr size_t kEasyUoNameLimit = 32;

// ---- the parts of a set line ----------------------------------------------------------

// Word 1 of the line as written, cut before its first "(", and where the word ended.
struct Target {
  std::string text;
  size_t end = 0;  // index in the line just after word 1
};

Target ReadTarget(const std::string& line) {
  Word word = RawWord(line, 1);
  Target target;
  if (word.start == 0) return target;
  target.end = static_cast<size_t>(word.start - 1) + word.text.size();
  if (size_t paren = word.text.find('('); paren != std::string::npos) word.text.resize(paren);
  target.text = std::move(word.text);
  return target;
}

// "name.ref" split at its first "."; the reference is empty without one.
struct RefName {
  std::string_view name;
  std::string_view reference;
  bool referenced = false;
};

RefName SplitReference(std::string_view text) {
  size_t dot = text.find('.');
  if (dot == std::string_view::npos) return {text, {}, false};
  return {text.substr(0, dot), text.substr(dot + 1), true};
}

// The runner a name reaches; null when its reference names no runner, and a store
// through it is dropped.
TScanThread* StoreOf(TScanThread& runner, const RefName& name) {
  if (!name.referenced) return &runner;
  return RunnerOfScript(runner, ResolveScriptRef(runner, name.reference));
}

// A read through a reference that names no runner fails the line.
TScanThread& SourceOf(TScanThread& runner, const RefName& name) {
  TScanThread* store = StoreOf(runner, name);
  if (!store) {
    throw ScriptError(kRangeError,
                      "script reference ." + std::string(name.reference) + " names no script");
  }
  return *store;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Where the word splitter begins a word.
bool BeginsWord(char c) {
  return IsWordChar(static_cast<unsigned char>(c)) || c == '"' || c == '{';
}

std::string Line(const TScanThread& runner) {
  return std::to_string(runner.LineIndex.load());
}

void ReportUnknownTarget(TScanThread& runner) {
  runner.FailLine(MessageId::kUnknownVariable,
                  "(" + Line(runner) + CatalogText(MessageId::kUnknownVariable));
}

std::string ValueText(TScanThread& runner) {
  return Arg(runner, -2);
}

// The prompt function reads the target while the line runs.
class PromptTargetScope {
 public:
  PromptTargetScope(TScanThread& runner, const std::string& target) : runner_(runner) {
    runner_.PromptTarget = target;
  }
  ~PromptTargetScope() { runner_.PromptTarget.clear(); }
  PromptTargetScope(const PromptTargetScope&) = delete;
  PromptTargetScope& operator=(const PromptTargetScope&) = delete;

 private:
  TScanThread& runner_;
};

void LogAssignment(TScanThread& runner, const std::string& target, const std::string& value) {
  if (runner.LogCommands) runner.WriteLog("", target + " = " + value);
}

// ---- numbers and strings --------------------------------------------------------------

void SetNumber(TScanThread& runner, const Target& target) {
  RefName name = SplitReference(std::string_view(target.text).substr(1));
  TScanThread* store = StoreOf(runner, name);
  size_t index = store ? FindVar(*store, VarKind::Number, name.name) : 0;
  std::string text = ValueText(runner);
  CalcOutcome outcome = CalcOf(runner, text);
  if (runner.StopRequested()) return;  // a prompt that was stopped
  if (outcome.code != 0) {
    runner.FailLine(outcome.error, "(" + Line(runner) + "): " + outcome.ErrorText() + " (pos:" +
                                       std::to_string(outcome.position) + " '" + text + "')");
    return;
  }
  if (store) StoreVar(*store, VarKind::Number, index, 0, 0, outcome.result);
  if (runner.LogCommands) {
    LogAssignment(runner, target.text, std::to_string(ParseInt64(outcome.result).value_or(0)));
  }
}

// The text after the target and one separator: further blanks stay in front of the
// evaluated rest.
std::string StringValue(TScanThread& runner, const Target& target) {
  const std::string& line = runner.ScannedLine;
  size_t from = target.end + 1;
  size_t word = from;
  while (word < line.size() && !BeginsWord(line[word])) ++word;
  std::string value = word > from ? line.substr(from, word - from) : std::string();
  value += ValueText(runner);
  return value;
}

void SetString(TScanThread& runner, const Target& target) {
  RefName name = SplitReference(std::string_view(target.text).substr(1));
  TScanThread* store = StoreOf(runner, name);
  size_t index = store ? FindVar(*store, VarKind::String, name.name) : 0;
  std::string value = StringValue(runner, target);
  if (runner.StopRequested()) return;
  if (store) StoreVar(*store, VarKind::String, index, 0, 0, value);
  LogAssignment(runner, target.text, value);
}

// ---- arrays ---------------------------------------------------------------------------

// The array grows to at least rows x cols (or to exactly that size, when not growing).
void CheckArraySize(const TScanThread& store, std::string_view name, uint64_t rows, uint64_t cols,
                    bool growing = true) {
  ArrayDims now = growing ? GetArraySize(store, name).value_or(ArrayDims{}) : ArrayDims{};
  if (std::max<uint64_t>(rows, now.rows) * std::max<uint64_t>(cols, now.cols) > kMaxArrayCells) {
    throw ScriptError(kRangeError, "array %" + std::string(name) + " [" + std::to_string(rows) +
                                       " " + std::to_string(cols) + "] is too large");
  }
}

// Finds or creates the array and empties it; returns its index.
size_t EmptyArray(TScanThread& store, std::string_view name) {
  size_t index = FindVar(store, VarKind::Array, name);
  SetArraySize(store, name, 0, 0);
  return index;
}

// A function's table: rows end at a carriage return (with a line feed after it), cells
// at a tab.
void StoreTable(TScanThread& store, std::string_view name, const std::string& text) {
  size_t index = EmptyArray(store, name);
  if (text.empty()) return;
  size_t row = 1, col = 1, cellStart = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\t') continue;
    StoreVar(store, VarKind::Array, index, row, col, text.substr(cellStart, i - cellStart));
    if (i < text.size() && text[i] == '\r') {
      ++row;
      col = 1;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      ++col;
    }
    cellStart = i + 1;
  }
}

// A list text: "|" ends a cell, "/" a cell and its row; a missing final "/" is implied.
void StoreList(TScanThread& store, std::string_view name, const std::string& text) {
  size_t index = EmptyArray(store, name);
  if (text.empty()) return;
  size_t row = 1, col = 1, cellStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '/' && text[i] != '|') continue;
    StoreVar(store, VarKind::Array, index, row, col, text.substr(cellStart, i - cellStart));
    if (text[i] == '/') {
      ++row;
      col = 1;
    } else {
      ++col;
    }
    cellStart = i + 1;
  }
  if (text.back() != '/') StoreVar(store, VarKind::Array, index, row, col, text.substr(cellStart));
}

// The prompt's choices, "0" or "1" each, go into row 1.
void StoreWords(TScanThread& store, std::string_view name, const std::string& text) {
  size_t index = EmptyArray(store, name);
  size_t col = 0;
  for (size_t i = 0; i < text.size();) {
    while (i < text.size() && !IsWordChar(static_cast<unsigned char>(text[i]))) ++i;
    size_t start = i;
    while (i < text.size() && IsWordChar(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) StoreVar(store, VarKind::Array, index, 1, ++col, text.substr(start, i - start));
  }
}

// set %name [row col] value. False when the line holds no such index (no "[" right
// after the name, no "]", or a row that is no whole number).
bool SetArrayElement(TScanThread& runner, const Target& target, const RefName& name) {
  const std::string& line = runner.ScannedLine;
  size_t open = target.end;
  while (open < line.size() && IsBlank(line[open])) ++open;
  if (open >= line.size() || line[open] != '[') return false;
  size_t close = line.find(']', open);
  if (close == std::string::npos) return false;
  const std::string indexText = line.substr(0, close);
  std::optional<int32_t> row = ParseInt32(WordOf(runner, indexText, 2));
  if (!row) return false;
  int32_t col = ParseInt32(WordOf(runner, indexText, 3)).value_or(1);
  size_t valueStart = close + 1;
  if (valueStart < line.size() && IsBlank(line[valueStart])) ++valueStart;
  std::string value = TextOf(runner, line.substr(std::min(valueStart, line.size())));
  CalcOutcome computed = CalcOf(runner, value);
  if (computed.code == 0) value = std::move(computed.result);
  if (runner.StopRequested()) return true;
  if (TScanThread* store = StoreOf(runner, name)) {
    bool inside = *row > 0 && col > 0;  // row or column 0 stores nothing
    if (inside) CheckArraySize(*store, name.name, uint64_t(*row), uint64_t(col));
    size_t index = FindVar(*store, VarKind::Array, name.name);
    if (inside) StoreVar(*store, VarKind::Array, index, size_t(*row), size_t(col), value);
  }
  if (runner.LogCommands) {
    runner.WriteLog("", target.text + " [ " + std::to_string(*row) + " " + std::to_string(col) +
                            " ] = " + value);
  }
  return true;
}

struct Cells {
  size_t rows = 0;
  size_t cols = 0;
  std::vector<std::string> cells;  // row by row
};

// The cells are read before the target is written, so an array may be copied onto
// itself and no two stores are ever locked at once.
Cells ReadWholeArray(const TScanThread& store, std::string_view name) {
  ArrayDims dims = GetArraySize(store, name).value_or(ArrayDims{});
  Cells out{dims.rows, dims.cols, {}};
  out.cells.reserve(dims.rows * dims.cols);
  for (size_t r = 1; r <= dims.rows; ++r) {
    for (size_t c = 1; c <= dims.cols; ++c)
      out.cells.push_back(ReadArrayElement(store, name, r, c));
  }
  return out;
}

// Row `row` of the source, standing as one column.
Cells ReadRowAsColumn(const TScanThread& store, std::string_view name, int32_t row) {
  ArrayDims dims = GetArraySize(store, name).value_or(ArrayDims{});
  Cells out;
  if (row < 1 || static_cast<size_t>(row) > dims.rows || dims.cols == 0) return out;
  out.rows = dims.cols;
  out.cols = 1;
  for (size_t c = 1; c <= dims.cols; ++c) {
    out.cells.push_back(ReadArrayElement(store, name, static_cast<size_t>(row), c));
  }
  return out;
}

void StoreCells(TScanThread& store, std::string_view name, const Cells& cells) {
  EmptyArray(store, name);
  size_t index = FindVar(store, VarKind::Array, name, cells.rows, cells.cols);
  for (size_t i = 0; i < cells.cells.size(); ++i) {
    if (cells.cells[i].empty()) continue;
    StoreVar(store, VarKind::Array, index, i / cells.cols + 1, i % cells.cols + 1, cells.cells[i]);
  }
}

// set %b %a copies the whole array; set %b %a [r] makes row r of %a the first column.
void CopyArray(TScanThread& runner, const RefName& name, const Word& source) {
  const std::string& line = runner.ScannedLine;
  RefName from = SplitReference(std::string_view(source.text).substr(1));
  TScanThread& sourceStore = SourceOf(runner, from);
  size_t sourceEnd = static_cast<size_t>(source.start - 1) + source.text.size();
  size_t open = line.find('[', sourceEnd);
  size_t close = open == std::string::npos ? open : line.find(']', open);
  Cells cells;
  if (close == std::string::npos) {
    cells = ReadWholeArray(sourceStore, from.name);
  } else {
    std::string index = TextOf(runner, line.substr(open + 1, close - open - 1));
    cells = ReadRowAsColumn(sourceStore, from.name, ParseInt32(index).value_or(0));
  }
  if (runner.StopRequested()) return;
  if (TScanThread* store = StoreOf(runner, name)) StoreCells(*store, name.name, cells);
}

bool IsPluginFunction(TScanThread& runner, std::string_view lowerWord) {
  const SetTargets* targets = runner.env().setTargets;
  return targets && targets->ReservedWordIndex(lowerWord) >= kFirstPluginFunction;
}

void SetArray(TScanThread& runner, const Target& target) {
  RefName name = SplitReference(std::string_view(target.text).substr(1));
  Word second = RawWord(runner.ScannedLine, 2);
  std::string word = Lower1251(second.text.substr(0, second.text.find('(')));
  void (*fill)(TScanThread&, std::string_view, const std::string&) = StoreList;
  if (IsPluginFunction(runner, word)) {
    fill = StoreTable;
  } else if (word == "prompt") {
    fill = StoreWords;
  } else if (SetArrayElement(runner, target, name)) {
    return;
  } else if (second.text.size() > 1 && second.text[0] == '%') {
    CopyArray(runner, name, second);
    return;
  }
  std::string value = ValueText(runner);
  if (runner.StopRequested()) return;
  if (TScanThread* store = StoreOf(runner, name)) fill(*store, name.name, value);
}

// ---- reserved words -------------------------------------------------------------------

// What a reserved word's effect is given.
struct ReservedCall {
  TScanThread& runner;
  TScanThread& owner;  // the runner named by word.N, else the own one
  std::string_view name;
  const std::string& value;
  const Target& target;
  bool own() const { return &owner == &runner; }
  platform::Desktop& desktop() const { return runner.env().desktop; }
};

// How a reserved word's value is taken: computed as an integer expression, evaluated
// only, or not at all (the effect reads the line itself).
enum class ValueKind { Computed, Evaluated, Plain };

struct BuiltinTarget {
  std::string_view name;
  ValueKind kind;
  void (*apply)(const ReservedCall& call);
};

void ResetTimer(const ReservedCall& c) {
  uint32_t now = c.desktop().clock().TickCount();
  if (c.name == "timer") {
    c.owner.StartTick = now;
  } else {
    c.owner.TimerStartTicks[static_cast<size_t>(c.name.back() - '1')] = now;
  }
}

// Blanks and control characters around the text go; one pair of single quotes may keep
// blanks inside ("', '").
void SetDelimiter(const ReservedCall& c) {
  const std::string& line = c.runner.ScannedLine;
  size_t first = c.target.end, last = line.size();
  while (first < last && static_cast<unsigned char>(line[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(line[last - 1]) <= ' ') --last;
  std::string text = line.substr(first, last - first);
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    text = text.substr(1, text.size() - 2);
  }
  // Another runner reads its delimiter unguarded, so only the own one is written.
  if (c.own()) c.runner.Delimiter = std::move(text);
}

// A height of 1 to 4, with the size kept, chooses the place in the z-order.
platform::Hwnd Stacking(int32_t height) {
  switch (height) {
    case 2:
      return platform::swp::kTopMost;
    case 3:
      return platform::swp::kNoTopMost;
    case 4:
      return platform::swp::kBottom;
    default:
      return platform::swp::kTop;
  }
}

std::string ComputeValue(TScanThread& runner, const std::string& text);

// The numbers of a windowpos value: apart by semicolons ("100;100;-1;-1;h") or by blanks,
// as the editor's hint writes them ("100 100 -1 -1 h"). Each is computed on its own, so
// neither the blanks join the digits nor a minus sign subtracts from the number before it.
std::vector<std::string> WindowPosNumbers(TScanThread& runner, const std::string& value) {
  std::vector<std::string> numbers;
  size_t at = 0;
  while (at < value.size()) {
    size_t end = value.find_first_of("; \t", at);
    if (end == std::string::npos) end = value.size();
    if (end > at) numbers.push_back(ComputeValue(runner, value.substr(at, end - at)));
    at = end + 1;
  }
  return numbers;
}

void SetWindowPosition(const ReservedCall& c) {
  std::vector<std::string> numbers = WindowPosNumbers(c.runner, c.value);
  auto number = [&](size_t i) { return i < numbers.size() ? numbers[i] : std::string(); };
  std::array<int32_t, 4> v{};
  for (size_t i = 0; i < v.size(); ++i) v[i] = ParseInt32(number(i)).value_or(-1);
  auto hwnd = static_cast<platform::Hwnd>(ParseInt64(number(4)).value_or(0));
  if (hwnd == 0) hwnd = c.own() ? c.runner.LineWorkWindow : c.owner.WorkWindow.load();
  if (v[2] < 0 || v[3] < 0) {
    c.desktop().SetWindowPos(hwnd, Stacking(v[3]), v[0], v[1], 0, 0, platform::swp::kNoSize);
  } else {
    c.desktop().SetWindowPos(hwnd, platform::swp::kTop, v[0], v[1], v[2], v[3], 0);
  }
}

// The work process is a shared handle swapped whole: a holder of the old one (another
// script reading this one's client) keeps it open until it lets go.
void SetWorkWindow(const ReservedCall& c) {
  std::optional<int64_t> handle = ParseInt64(c.value);
  if (!handle) return;
  auto hwnd = static_cast<platform::Hwnd>(*handle);
  uint32_t pid = c.desktop().WindowProcessId(hwnd);
  platform::ProcessRef process =
      pid == 0 ? nullptr : c.desktop().OpenProcess(client::kAccessReadWrite, pid);
  c.owner.WorkWindow = hwnd;
  c.owner.WorkProcessId = pid;
  c.owner.SetWorkProcess(process);
  // Another runner takes the new binding at its next line.
  if (c.own()) {
    c.runner.LineWorkWindow = hwnd;
    c.runner.LineWorkProcess = std::move(process);
  }
}

// Runs on the runner's own thread, which is the thread the desktop call sets.
void SetPriority(const ReservedCall& c) {
  int level = ParseInt32(c.value).value_or(1);
  c.desktop().SetThreadPriority(ThreadPriorityForPosition(level));
}

void SetLineDelay(const ReservedCall& c) {
  std::optional<int32_t> delay = ParseInt32(c.value);
  c.owner.LineDelay.Set(delay ? std::to_string(*delay) : "1");
  c.owner.LineDelaySetByScript = true;
}

void LogSizeProblem(TScanThread& runner, const std::string& text) {
  if (runner.LogScriptEvents) runner.WriteLog("size", text);
}

size_t CountOrZero(const std::string& text) {
  return static_cast<size_t>(std::max(ParseInt32(text).value_or(0), 0));
}

// set size (%name rows cols)
void SetSize(const ReservedCall& c) {
  const std::string& line = c.runner.ScannedLine;
  size_t open = line.find('(', c.target.end);
  size_t close = open == std::string::npos ? open : line.find(')', open);
  if (close == std::string::npos) return LogSizeProblem(c.runner, "sintax error");
  std::string group = TextOf(c.runner, line.substr(open + 1, close - open - 1));
  std::string array = RawWord(group, 0).text;
  if (array.size() < 2 || array[0] != '%') {
    return LogSizeProblem(c.runner, "array name not recognized");
  }
  RefName name = SplitReference(std::string_view(array).substr(1));
  TScanThread* store = StoreOf(c.runner, name);
  if (!store) return;
  size_t rows = CountOrZero(RawWord(group, 1).text), cols = CountOrZero(RawWord(group, 2).text);
  CheckArraySize(*store, name.name, rows, cols, false);
  SetArraySize(*store, name.name, rows, cols);
}

// A clipboard that another program holds open is tried again every millisecond.
void SetClipboard(const ReservedCall& c) {
  platform::Desktop& desktop = c.desktop();
  for (size_t retry = 0; !desktop.SetClipboardText(c.value); ++retry) {
    if (retry == kClipboardRetries || c.runner.StopRequested()) return;
    desktop.clock().SleepMs(1);
  }
}

void SetLoggingTarget(const ReservedCall& c) {
  SetLogging(c.runner);
}

void SetMonitor(const ReservedCall& c) {
  // Another runner reads its monitor number unguarded, so only the own one is written.
  if (c.own()) c.runner.Monitor = ParseInt32(c.value).value_or(0);
}

std::atomic<bool>& OptionOf(RunnerOptions& options, std::string_view name) {
  if (name == "showscriptprocessing") return options.showScriptProcessing;
  if (name == "stopscrunknowncommand") return options.stopOnUnknownCommand;
  return options.showTimerVar;
}

void SetOption(const ReservedCall& c) {
  OptionOf(c.runner.env().options, c.name) = ParseInt32(c.value).value_or(0) > 0;
}

void SetOffset(const ReservedCall& c) {
  int32_t value = ParseInt32(c.value).value_or(0);
  if (c.name == "clickoffsetx") c.owner.ClickOffsetX = value;
  if (c.name == "clickoffsety") c.owner.ClickOffsetY = value;
  if (c.name == "findoffsetx") c.owner.FindOffsetX = value;
  if (c.name == "findoffsety") c.owner.FindOffsetY = value;
}

// The key between "{" and "}"; "~", "@" and "^" anywhere add Shift, Alt and Ctrl.
bool ParseHotKey(const std::string& text, ScriptHotKey& key) {
  size_t open = text.find('{');
  size_t close = open == std::string::npos ? open : text.find('}', open);
  if (close == std::string::npos) return false;
  size_t first = open + 1, last = close;
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  key.key = Upper1251(std::string_view(text).substr(first, last - first));
  if (text.find('~') != std::string::npos) key.flags |= 1;
  if (text.find('@') != std::string::npos) key.flags |= 2;
  if (text.find('^') != std::string::npos) key.flags |= 4;
  return !key.key.empty();
}

std::string HotKeyFailure(int level, const ScriptHotKey& key) {
  std::string combination;
  if (key.flags & 4) combination += "Ctrl + ";
  if (key.flags & 2) combination += "Alt + ";
  if (key.flags & 1) combination += "Shift + ";
  combination += key.key;
  switch (level) {
    case 1:
      return "Already exist and enabled. '" + combination + "'";
    case 2:
      return "Can't add new HotKey. '" + combination + "'";
    case 3:
      return "Unrecognized Key. '" + key.key + "'";
    default:
      return "Syntax error.";
  }
}

void SetHotKey(const ReservedCall& c) {
  const SetTargets* targets = c.runner.env().setTargets;
  ScriptHotKeys* hotKeys = targets ? targets->HotKeys() : nullptr;
  if (!hotKeys) return ReportUnknownTarget(c.runner);
  ScriptHotKey key;
  key.pause = c.name == "hotkeypause";
  int level = 4;
  if (ParseHotKey(c.value, key))
    level = hotKeys->IsKeyName(key.key) ? hotKeys->Assign(c.runner, key) : 3;
  c.runner.ErrorLevel = level;
  if (level > 0 && c.runner.LogScriptEvents && hotKeys->LogFailures()) {
    c.runner.WriteLog(std::string(c.name), HotKeyFailure(level, key));
  }
}

void Unknown(const ReservedCall& c) {
  ReportUnknownTarget(c.runner);
}

constexpr ValueKind kComputed = ValueKind::Computed;
constexpr ValueKind kEvaluated = ValueKind::Evaluated;
constexpr ValueKind kPlain = ValueKind::Plain;

constexpr BuiltinTarget kBuiltinTargets[] = {
    {"timer", kComputed, ResetTimer},
    {"timer1", kComputed, ResetTimer},
    {"timer2", kComputed, ResetTimer},
    {"timer3", kComputed, ResetTimer},
    {"timer4", kComputed, ResetTimer},
    {"delimiter", kPlain, SetDelimiter},
    {"windowpos", kEvaluated, SetWindowPosition},  // computed number by number
    {"workwindow", kComputed, SetWorkWindow},
    {"priority", kComputed, SetPriority},
    {"linedelay", kComputed, SetLineDelay},
    {"size", kPlain, SetSize},
    {"clipboard", kEvaluated, SetClipboard},
    {"logging", kPlain, SetLoggingTarget},
    {"monitor", kComputed, SetMonitor},
    {"showscriptprocessing", kComputed, SetOption},
    {"stopscrunknowncommand", kComputed, SetOption},
    {"showtimervar", kComputed, SetOption},
    {"hotkeystart", kEvaluated, SetHotKey},
    {"hotkeypause", kEvaluated, SetHotKey},
    {"clickoffsetx", kComputed, SetOffset},
    {"clickoffsety", kComputed, SetOffset},
    {"findoffsetx", kComputed, SetOffset},
    {"findoffsety", kComputed, SetOffset},
    // Reserved words that only get reads; their values are not even evaluated.
    {"scripts", kPlain, Unknown},
    {"defcolor", kPlain, Unknown},
};

const BuiltinTarget* FindBuiltin(std::string_view lowerName) {
  for (const BuiltinTarget& target : kBuiltinTargets) {
    if (target.name == lowerName) return &target;
  }
  return nullptr;
}

// easyuo*name: the name is evaluated as a get of the same value reads it.
void SetEasyUoVariable(TScanThread& runner, const std::string& lowerTarget) {
  constexpr size_t kPrefix = 7;  // "easyuo*"
  std::string name = ParamOf(runner, lowerTarget.substr(kPrefix, kEasyUoNameLimit), 1);
  std::string value = ValueText(runner);
  if (runner.StopRequested()) return;
  runner.env().desktop.RegistryWrite(platform::RegistryRoot::CurrentUser, "Software\\EasyUO", name,
                                     value);
}

// The value of a computed target; an error is reported, and unless it stopped the
// script the effect goes on with what computed before the error.
std::string ComputeValue(TScanThread& runner, const std::string& text) {
  CalcOutcome outcome = CalcOf(runner, text);
  if (outcome.code != 0) {
    runner.FailLine(outcome.error, "(" + Line(runner) + "): " + outcome.ErrorText() +
                                       " (pos:" + std::to_string(outcome.position) + ")");
  }
  return std::move(outcome.result);
}

void SetReservedWord(TScanThread& runner, const Target& target) {
  std::string lower = Lower1251(target.text);
  if (lower.starts_with("easyuo*")) return SetEasyUoVariable(runner, lower);
  RefName word = SplitReference(lower);
  if (word.name.empty()) return ReportUnknownTarget(runner);
  const SetTargets* targets = runner.env().setTargets;
  const BuiltinTarget* builtin = FindBuiltin(word.name);
  const SetTargets::Entry* registered = !builtin && targets ? targets->Find(word.name) : nullptr;
  bool reserved = builtin || registered || (targets && targets->ReservedWordIndex(word.name) >= 0);
  if (!reserved) return ReportUnknownTarget(runner);
  ValueKind kind = builtin ? builtin->kind : ValueKind::Computed;
  if (registered && !registered->computed) kind = ValueKind::Evaluated;
  std::string value;
  if (kind != ValueKind::Plain) value = ValueText(runner);
  if (kind == ValueKind::Computed && !runner.StopRequested()) value = ComputeValue(runner, value);
  if (runner.StopRequested()) return;
  TScanThread* owner = StoreOf(runner, word);
  if (!owner) return;
  if (builtin) return builtin->apply({runner, *owner, word.name, value, target});
  if (registered) return registered->handler({runner, *owner, word.name, value});
  ReportUnknownTarget(runner);
}

void SetCommand(TScanThread& runner) {
  Target target = ReadTarget(runner.ScannedLine);
  PromptTargetScope scope(runner, target.text);
  char sign = target.text.size() > 1 ? target.text[0] : '\0';
  if (sign == '#') return SetNumber(runner, target);
  if (sign == '$') return SetString(runner, target);
  if (sign == '%') return SetArray(runner, target);
  SetReservedWord(runner, target);
}

}  // namespace

void RegisterSetCommand(CommandHandlers& commands) {
  commands[static_cast<size_t>(CommandIndex("set"))] = SetCommand;
}

}  // namespace kestrix

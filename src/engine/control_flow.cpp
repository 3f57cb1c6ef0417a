#include "engine/control_flow.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "base/numbers.h"
#include "base/script_error.h"
#include "base/words.h"
#include "engine/arguments.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"
#include "engine/message_ids.h"
#include "engine/stores.h"

namespace kestrix {

namespace {

constexpr int kNotFound = -1;
constexpr size_t kMessageTextLimit = 255;

// Every loop pass runs several block scans over the same text; splitting each line anew
// at every scan would cost a word split per line per pass. The text is an immutable
// snapshot swapped whole on every change, so an index built for one snapshot stays
// right for as long as the runner executes that snapshot. Commands run on the runner's
// own thread, whose frame keeps the index of the text it last ran.
const ScriptIndex& IndexOf(TScanThread& runner) {
  ScriptIndex& cached = runner.Frame().blocks;
  const std::vector<std::string>& lines = runner.Lines();
  if (cached.lines.get() == &lines) return cached;
  std::shared_ptr<const std::vector<std::string>> latest = runner.LinesSnapshot();
  if (latest.get() != &lines) {
    // The text was replaced while this line runs: the lines this line belongs to are
    // indexed for this one command, as there is no snapshot to keep them by.
    ScriptIndex& once = runner.Frame().blocksOfReplacedLines;
    BuildIndex(lines, once);
    return once;
  }
  cached.lines = std::move(latest);
  BuildIndex(lines, cached);
  return cached;
}

int LineCount(const ScriptIndex& index) {
  return static_cast<int>(index.blocks.size());
}

// The first line from `from` on at which the running sum of delta(block) gets negative.
template <typename Delta>
int ScanForward(const ScriptIndex& index, int from, Delta delta) {
  int depth = 0;
  for (int i = std::max(from, 0); i < LineCount(index); ++i) {
    depth += delta(index.blocks[static_cast<size_t>(i)]);
    if (depth < 0) return i;
  }
  return kNotFound;
}

int IfDelta(Block b) {
  return b == Block::If ? 1 : b == Block::EndIf ? -1 : 0;
}
int WhileDelta(Block b) {
  return b == Block::While ? 1 : b == Block::EndWhile ? -1 : 0;
}
int ForDelta(Block b) {
  return b == Block::For ? 1 : b == Block::EndFor ? -1 : 0;
}
int RepeatDelta(Block b) {
  return b == Block::Repeat ? 1 : b == Block::EndRepeat ? -1 : 0;
}
int SwitchDelta(Block b) {
  return b == Block::Switch ? 1 : b == Block::EndSwitch ? -1 : 0;
}
int LoopDelta(Block b) {
  if (b == Block::While || b == Block::Repeat || b == Block::For) return 1;
  if (b == Block::EndWhile || b == Block::EndRepeat || b == Block::EndFor) return -1;
  return 0;
}

// ---------------------------------------------------------------------------------------
// Jumps and messages.

int Current(const TScanThread& runner) {
  return runner.LineIndex.load();
}
// The runner adds 1 after every command.
void ContinueAt(TScanThread& runner, int line) {
  runner.LineIndex = line - 1;
}
void ContinueAfter(TScanThread& runner, int line) {
  runner.LineIndex = line;
}

std::string LinePrefix(const TScanThread& runner) {
  return "(" + std::to_string(Current(runner));
}

void Show(TScanThread& runner, const std::string& text) {
  runner.ShowMessage(text.substr(0, kMessageTextLimit));
}

void Report(TScanThread& runner, MessageId message, const std::string& text) {
  runner.FailLine(message, text.substr(0, kMessageTextLimit));
}

void Report(TScanThread& runner, MessageId message) {
  Report(runner, message, CatalogText(message));
}

// ---------------------------------------------------------------------------------------
// if, if_not, else.

struct IfBlock {
  int elseLine = kNotFound;
  int endIfLine = kNotFound;
};

// The else that belongs to the block is the last one met outside nested blocks.
IfBlock ScanIf(const ScriptIndex& index, int from) {
  IfBlock block;
  int depth = 0;
  for (int i = from; i < LineCount(index); ++i) {
    Block b = index.blocks[static_cast<size_t>(i)];
    depth += IfDelta(b);
    if (depth < 0) {
      block.endIfLine = i;
      return block;
    }
    if (b == Block::Else && depth == 0) block.elseLine = i;
  }
  return {};
}

void IfCommand(TScanThread& runner, bool negated) {
  IfBlock block = ScanIf(IndexOf(runner), Current(runner) + 1);
  if (block.endIfLine == kNotFound) return Report(runner, MessageId::kNoEndIf);
  bool holds = ConditionHolds(runner) != negated;
  if (holds) return;
  ContinueAfter(runner, block.elseLine != kNotFound ? block.elseLine : block.endIfLine);
}

void If(TScanThread& runner) {
  IfCommand(runner, false);
}
void IfNot(TScanThread& runner) {
  IfCommand(runner, true);
}

// Reached at the end of the true branch: the false branch is skipped.
void Else(TScanThread& runner) {
  int endIf = ScanForward(IndexOf(runner), Current(runner) + 1, IfDelta);
  if (endIf == kNotFound) return Report(runner, MessageId::kNoEndIf);
  ContinueAfter(runner, endIf);
}

// end_if, end_switch: markers for the scans, nothing to do when executed.
void Marker(TScanThread&) {}

// ---------------------------------------------------------------------------------------
// while, while_not, end_while.

void WhileCommand(TScanThread& runner, bool negated) {
  int endWhile = ScanForward(IndexOf(runner), Current(runner) + 1, WhileDelta);
  if (endWhile == kNotFound) return Report(runner, MessageId::kNoEndWhile);
  bool holds = ConditionHolds(runner) != negated;
  if (!holds) ContinueAfter(runner, endWhile);
}

void While(TScanThread& runner) {
  WhileCommand(runner, false);
}
void WhileNot(TScanThread& runner) {
  WhileCommand(runner, true);
}

// Goes back to the loop's while line, which tests its condition again.
int EnclosingWhile(const ScriptIndex& index, int endWhileLine) {
  int sum = 0;
  for (int i = endWhileLine - 1; i >= 0; --i) {
    sum -= WhileDelta(index.blocks[static_cast<size_t>(i)]);
    if (sum < 0) return i;
  }
  return kNotFound;
}

void EndWhile(TScanThread& runner) {
  int whileLine = EnclosingWhile(IndexOf(runner), Current(runner));
  if (whileLine == kNotFound) return Report(runner, MessageId::kNoWhile);
  ContinueAt(runner, whileLine);
}

// ---------------------------------------------------------------------------------------
// for, end_for.

bool IsActiveForLine(const TScanThread& runner) {
  return std::any_of(runner.ForStack.begin(), runner.ForStack.end(),
                     [&](const ForFrame& f) { return f.forLine == Current(runner); });
}

// The loop variable gets the start value, and the loop its frame.
void StartLoopVariable(TScanThread& runner, const std::string& name, int64_t start) {
  std::string key = NormaliseVarName(name);
  // FindVar creates a missing variable and marks it for the variables grid; StoreVar
  // shows the value.
  size_t var = FindVar(runner, VarKind::Number, key);
  StoreVar(runner, VarKind::Number, var, 0, 0, std::to_string(start));
  ForFrame frame;
  frame.name = key;
  frame.forLine = Current(runner);
  runner.ForStack.push_back(frame);
}

// A loop runs not at all when its start lies beyond its end in the direction of the step.
bool RunsNotAtAll(int64_t start, int32_t end, int32_t step) {
  return (step > 0 && end < start) || (step < 0 && end > start);
}

void For(TScanThread& runner) {
  if (IsActiveForLine(runner)) return Report(runner, MessageId::kForMisread);
  std::string name = Lower1251(Arg(runner, 1));
  runner.ScannedLine = "for " + name + " " + Arg(runner, -2);
  const std::string& line = runner.ScannedLine;
  if (name.size() < 2 || name[0] != '#') {
    // Without a variable the loop has no frame, and its end_for would count and jump on
    // the frame of an enclosing loop (or report a missing variable and run the body
    // once): the line is a failure, so the script stops here instead of looping wrongly.
    Show(runner, LinePrefix(runner) + CatalogText(MessageId::kForVariableUnreadable));
    throw ScriptError(kRangeError, "for without a loop variable");
  }
  int64_t start = StrToInt64Def(RawWord(line, 2).text, 0);
  StartLoopVariable(runner, name.substr(1), start);
  ForFrame& frame = runner.ForStack.back();
  frame.step = StrToIntDef(RawWord(line, 4).text, 1);
  frame.endValue = StrToIntStrict(RawWord(line, 3).text);
  int endFor = ScanForward(IndexOf(runner), Current(runner) + 1, ForDelta);
  if (endFor == kNotFound) return Report(runner, MessageId::kNoEndFor);
  frame.endForLine = endFor;
  if (RunsNotAtAll(start, frame.endValue, frame.step)) ContinueAt(runner, endFor);
}

// value + step stays within the end value (compared without forming the sum, which a
// value near the 64-bit limits would overflow).
bool LoopGoesOn(int64_t value, const ForFrame& frame) {
  int64_t limit = int64_t{frame.endValue} - frame.step;
  if (frame.step > 0) return value <= limit;
  if (frame.step < 0) return value >= limit;
  return true;
}

void EndFor(TScanThread& runner) {
  std::optional<std::string> value;
  if (!runner.ForStack.empty()) {
    value = ReadVar(runner, VarKind::Number, runner.ForStack.back().name);
  }
  if (!value) return Show(runner, LinePrefix(runner) + CatalogText(MessageId::kNoForVariable));
  const ForFrame& frame = runner.ForStack.back();
  int64_t current = ParseInt64(*value).value_or(0);
  if (!LoopGoesOn(current, frame)) {
    runner.ForStack.pop_back();
    return;
  }
  size_t var = FindVar(runner, VarKind::Number, frame.name);
  StoreVar(runner, VarKind::Number, var, 0, 0, std::to_string(current + frame.step));
  ContinueAfter(runner, frame.forLine);
}

// ---------------------------------------------------------------------------------------
// repeat, end_repeat.

bool IsActiveRepeatLine(const TScanThread& runner) {
  return std::any_of(runner.RepeatStack.begin(), runner.RepeatStack.end(),
                     [&](const RepeatFrame& f) { return f.repeatLine == Current(runner); });
}

void Repeat(TScanThread& runner) {
  if (IsActiveRepeatLine(runner)) return Report(runner, MessageId::kRepeatMisread);
  runner.ScannedLine = "repeat " + Arg(runner, -1);
  CalcOutcome count = CalcOf(runner, RawWord(runner.ScannedLine, -1).text);
  if (count.code != 0) {
    return Report(runner, count.error,
                  LinePrefix(runner) + "): " + count.ErrorText() +
                      " (pos:" + std::to_string(count.position) + ")");
  }
  RepeatFrame frame;
  frame.repeatLine = Current(runner);
  frame.remaining = StrToIntStrict(count.result);
  runner.RepeatStack.push_back(frame);
  int endRepeat = ScanForward(IndexOf(runner), Current(runner) + 1, RepeatDelta);
  if (endRepeat == kNotFound) return Report(runner, MessageId::kNoEndRepeat);
  runner.RepeatStack.back().endRepeatLine = endRepeat;
}

// The body has run once more; a count of 0 or less has run it for the last time.
void EndRepeat(TScanThread& runner) {
  auto& stack = runner.RepeatStack;
  auto frame = std::find_if(stack.begin(), stack.end(), [&](const RepeatFrame& f) {
    return f.endRepeatLine == Current(runner);
  });
  if (frame == stack.end()) return Report(runner, MessageId::kEndRepeatMisread);
  int64_t remaining = int64_t{frame->remaining} - 1;
  if (remaining < 1) {
    stack.pop_back();
    return;
  }
  frame->remaining = static_cast<int32_t>(remaining);
  ContinueAfter(runner, frame->repeatLine);
}

// ---------------------------------------------------------------------------------------
// break, continue.

struct BreakTarget {
  int line = kNotFound;
  int64_t repeats = 0;  // repeat loops entered minus those left on the way (0 or less)
  int64_t fors = 0;
};

void CountBreakLine(Block b, int64_t& counter, BreakTarget& t) {
  counter += LoopDelta(b);
  if (b == Block::Repeat) ++t.repeats;
  if (b == Block::EndRepeat) --t.repeats;
  if (b == Block::For) ++t.fors;
  if (b == Block::EndFor) --t.fors;
}

// The end line of the levels-th enclosing loop, or the end_switch of a switch the break
// stands in directly.
BreakTarget ScanBreak(const ScriptIndex& index, int from, int32_t levels) {
  BreakTarget t;
  int64_t counter = int64_t{levels} - 1;
  for (int i = from; i < LineCount(index); ++i) {
    Block b = index.blocks[static_cast<size_t>(i)];
    if (b == Block::EndSwitch && t.repeats == 0 && t.fors == 0 && counter == 0) {
      t.line = i;
      return t;
    }
    CountBreakLine(b, counter, t);
    if (counter < 0) {
      t.line = i;
      return t;
    }
  }
  return {};
}

// The new length of a stack changed by delta frames; nothing when it would be negative.
template <typename Stack>
std::optional<size_t> ChangedLength(const Stack& stack, int64_t delta) {
  int64_t length = static_cast<int64_t>(stack.size()) + delta;
  if (length < 0) return std::nullopt;
  return static_cast<size_t>(length);
}

void Break(TScanThread& runner) {
  int32_t levels = StrToIntDef(Arg(runner, 1), 1);
  BreakTarget t = ScanBreak(IndexOf(runner), Current(runner) + 1, levels);
  if (t.line == kNotFound) return Report(runner, MessageId::kNoLoopEnd);
  auto repeats = ChangedLength(runner.RepeatStack, t.repeats);
  auto fors = ChangedLength(runner.ForStack, t.fors);
  if (!repeats || !fors) return Report(runner, MessageId::kNothingToBreak);
  runner.RepeatStack.resize(*repeats);
  runner.ForStack.resize(*fors);
  ContinueAfter(runner, t.line);
}

// Goes to the loop's end line, which steps the loop as at the end of a pass.
void Continue(TScanThread& runner) {
  int end = ScanForward(IndexOf(runner), Current(runner) + 1, LoopDelta);
  if (end == kNotFound) return Report(runner, MessageId::kNoLoopEnd);
  ContinueAt(runner, end);
}

// ---------------------------------------------------------------------------------------
// goto, gosub, return.

// The first line whose word 0 is the label: a colon and the target, in any case. Word 0
// is never substituted, so the index's words are the ones the evaluator gives.
int FindLabel(TScanThread& runner) {
  std::string wanted = ":" + Lower1251(Arg(runner, -1));
  for (const Label& label : IndexOf(runner).labels) {
    if (label.word == wanted) return label.line;
  }
  return kNotFound;
}

void ReportMissingLabel(TScanThread& runner) {
  Report(runner, MessageId::kLabelNotFound,
         CatalogText(MessageId::kLabelPrefix) + Arg(runner, 1) +
             CatalogText(MessageId::kLabelNotFound));
}

// Frames for the loops a jump enters (+1) or leaves (-1): a negative count drops frames
// from the top, a positive one adds empty frames.
template <typename Stack>
void Resize(Stack& stack, int64_t delta) {
  int64_t length = static_cast<int64_t>(stack.size()) + delta;
  stack.resize(static_cast<size_t>(std::max<int64_t>(length, 0)));
}

// Loop lines crossed by a jump from `from` to `to`: forward, openers count +1 and end
// lines -1; backward the other way round.
void AdjustLoopStacks(TScanThread& runner, int from, int to) {
  const ScriptIndex& index = IndexOf(runner);
  int sign = to > from ? 1 : -1;
  int first = to > from ? from + 1 : to;
  int last = to > from ? to : from - 1;
  int64_t repeats = 0, fors = 0;
  for (int i = first; i <= last; ++i) {
    repeats += sign * RepeatDelta(index.blocks[static_cast<size_t>(i)]);
    fors += sign * ForDelta(index.blocks[static_cast<size_t>(i)]);
  }
  Resize(runner.RepeatStack, repeats);
  Resize(runner.ForStack, fors);
}

void Goto(TScanThread& runner) {
  int label = FindLabel(runner);
  if (label == kNotFound) return ReportMissingLabel(runner);
  AdjustLoopStacks(runner, Current(runner), label);
  ContinueAfter(runner, label);
}

void Gosub(TScanThread& runner) {
  runner.GosubStack.push_back(Current(runner));
  int label = FindLabel(runner);
  if (label == kNotFound) return ReportMissingLabel(runner);
  ContinueAfter(runner, label);
}

void Return(TScanThread& runner) {
  if (runner.GosubStack.empty()) return;
  int line = runner.GosubStack.back();
  runner.GosubStack.pop_back();
  ContinueAfter(runner, line);
}

// ---------------------------------------------------------------------------------------
// switch, case.

struct SwitchBlock {
  std::vector<int> caseLines;  // the case lines of this switch, nested ones left out
  int endSwitchLine = kNotFound;
};

SwitchBlock ScanSwitch(const ScriptIndex& index, int from) {
  SwitchBlock block;
  int depth = 0;
  for (int i = from; i < LineCount(index); ++i) {
    Block b = index.blocks[static_cast<size_t>(i)];
    depth += SwitchDelta(b);
    if (depth < 0) {
      block.endSwitchLine = i;
      return block;
    }
    if (b == Block::Case && depth == 0) block.caseLines.push_back(i);
  }
  return {};
}

// The value of a case line as written: what stands between the word case and the first
// colon, evaluated as an ordinary parameter. A comment on a line without a colon is part
// of its value.
std::string CaseValue(TScanThread& runner, const std::string& caseLine) {
  std::string head = caseLine.substr(0, caseLine.find(':'));
  std::string value = WordOf(runner, "calc " + head, -2);
  size_t end = value.find_last_not_of(" \t");
  return end == std::string::npos ? std::string() : value.substr(0, end + 1);
}

std::string MissingEndSwitchText() {
  std::string text = CatalogText(MessageId::kNoBlockEnd);
  size_t quotes = text.find("''");
  if (quotes != std::string::npos) text.insert(quotes + 1, "end_switch");
  return text;
}

void Switch(TScanThread& runner) {
  SwitchBlock block = ScanSwitch(IndexOf(runner), Current(runner) + 1);
  if (block.endSwitchLine == kNotFound)
    return Report(runner, MessageId::kNoBlockEnd, MissingEndSwitchText());
  std::string value = Arg(runner, -1);
  const std::vector<std::string>& lines = runner.Lines();
  std::string lastValue;
  for (int caseLine : block.caseLines) {
    lastValue = CaseValue(runner, lines[static_cast<size_t>(caseLine)]);
    if (lastValue == value) return ContinueAt(runner, caseLine);
  }
  // A last case without a value is the default branch.
  if (!block.caseLines.empty() && lastValue.empty()) {
    return ContinueAt(runner, block.caseLines.back());
  }
  ContinueAfter(runner, block.endSwitchLine);
}

// Chosen by switch or reached by falling through from the case above: the command after
// the colon runs as a line of its own.
void Case(TScanThread& runner) {
  size_t colon = runner.ScannedLine.find(':');
  if (colon == std::string::npos) return;
  runner.RunAsLine(runner.ScannedLine.substr(colon + 1));
}

// ---------------------------------------------------------------------------------------
// end_script, wait.

void EndScript(TScanThread& runner) {
  runner.Control.Stop();
}

bool SteppingInEditor(const TScanThread& runner) {
  return runner.ShownInEditor && runner.StepMode() && runner.Paused();
}

// wait takes DelayRoutine's units (5s, 2min); an expression is computed first.
void Wait(TScanThread& runner) {
  if (SteppingInEditor(runner)) return;
  std::string delay = Arg(runner, -1);
  if (!IsWholeNumber(delay)) {
    if (CalcOutcome computed = CalcOf(runner, delay); computed.code == 0) {
      delay = std::move(computed.result);
    }
  }
  runner.DelayRoutine(delay);
}

}  // namespace

std::optional<int> BlockJump(TScanThread& runner, int commandIndex) {
  const ScriptIndex& index = IndexOf(runner);
  const int line = Current(runner);
  auto found = [](int target) {
    return target == kNotFound ? std::nullopt : std::optional(target);
  };
  if (commandIndex == CommandIndex("while") || commandIndex == CommandIndex("while_not")) {
    return found(ScanForward(index, line + 1, WhileDelta));
  }
  if (commandIndex == CommandIndex("if") || commandIndex == CommandIndex("if_not")) {
    IfBlock block = ScanIf(index, line + 1);
    if (block.endIfLine == kNotFound) return std::nullopt;
    return block.elseLine != kNotFound ? block.elseLine : block.endIfLine;
  }
  if (commandIndex == CommandIndex("else")) return found(ScanForward(index, line + 1, IfDelta));
  if (commandIndex == CommandIndex("end_while")) {
    int whileLine = EnclosingWhile(index, line);
    if (whileLine != kNotFound) return whileLine - 1;  // the runner adds 1 after the command
  }
  return std::nullopt;
}

void RegisterControlFlowCommands(CommandHandlers& commands) {
  static constexpr std::pair<std::string_view, CommandHandler> kCommands[] = {
      {"if", If},
      {"if_not", IfNot},
      {"else", Else},
      {"end_if", Marker},
      {"while", While},
      {"while_not", WhileNot},
      {"end_while", EndWhile},
      {"for", For},
      {"end_for", EndFor},
      {"repeat", Repeat},
      {"end_repeat", EndRepeat},
      {"break", Break},
      {"continue", Continue},
      {"goto", Goto},
      {"gosub", Gosub},
      {"return", Return},
      {"switch", Switch},
      {"case", Case},
      {"end_switch", Marker},
      {"end_script", EndScript},
      {"wait", Wait},
  };
  for (const auto& [word, handler] : kCommands) {
    commands[static_cast<size_t>(CommandIndex(word))] = handler;
  }
}

}  // namespace kestrix

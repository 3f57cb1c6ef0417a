#include "engine/line_plan.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "base/numbers.h"
#include "base/words.h"
#include "engine/command_table.h"
#include "engine/control_flow.h"
#include "engine/evaluator.h"
#include "engine/runner.h"
#include "engine/scanning.h"
#include "engine/stores.h"

namespace kestrix {

namespace {

bool IsAsciiNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Every character of text is a name character, a blank or one of `signs`: a line made
// of these holds no quotes, script references, arrays, strings, parentheses, tabs or
// logic symbols, none of which a prepared form follows.
bool OnlyPlainCharacters(std::string_view text, std::string_view signs) {
  return std::all_of(text.begin(), text.end(), [&](char c) {
    return IsAsciiNameChar(c) || c == ' ' || signs.find(c) != std::string_view::npos;
  });
}

// A whole number written without leading zeros (a leading zero makes a word
// hexadecimal), within 32 bits, as integer expressions work on those.
std::optional<int32_t> PlainLiteral(std::string_view word) {
  if (word.empty() || !std::all_of(word.begin(), word.end(), IsDigit)) return std::nullopt;
  if (word.size() > 1 && word[0] == '0') return std::nullopt;
  return ParseInt32(word);
}

bool IsPlainName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), IsAsciiNameChar);
}

// "#name", "#name.N" (script N's variable) or a plain literal.
bool ParseTerm(std::string_view word, NumberTerm& term) {
  if (word.size() > 1 && word[0] == '#') {
    std::string_view name = word.substr(1);
    std::optional<int32_t> script;
    if (const size_t dot = name.find('.'); dot != std::string_view::npos) {
      script = PlainLiteral(name.substr(dot + 1));
      if (!script) return false;
      name = name.substr(0, dot);
    }
    if (!IsPlainName(name)) return false;
    term.kind = script ? TermKind::Reference : TermKind::Variable;
    term.script = script.value_or(0);
    term.slot.key = NormaliseVarName(name);
    return true;
  }
  std::optional<int32_t> value = PlainLiteral(word);
  if (!value) return false;
  term.kind = TermKind::Literal;
  term.literal = *value;
  return true;
}

// "%name [R C]" from words[at], taking three words: an element with written indices.
bool ParseElement(const std::string_view* words, size_t count, size_t at, NumberTerm& term) {
  if (at + 2 >= count || words[at].size() < 2 || words[at][0] != '%') return false;
  std::string_view name = words[at].substr(1), row = words[at + 1], col = words[at + 2];
  if (!IsPlainName(name) || row.size() < 2 || row[0] != '[' || col.size() < 2 ||
      col.back() != ']') {
    return false;
  }
  std::optional<int32_t> r = PlainLiteral(row.substr(1)),
                         c = PlainLiteral(col.substr(0, col.size() - 1));
  if (!r || !c || *r < 1 || *c < 1) return false;
  term.kind = TermKind::Element;
  term.slot.key = NormaliseVarName(name);
  term.row = static_cast<size_t>(*r);
  term.col = static_cast<size_t>(*c);
  return true;
}

// The term at words[at], moving `at` past it.
bool ParseSetTerm(const std::string_view* words, size_t count, size_t& at, NumberTerm& term) {
  if (at >= count) return false;
  if (ParseElement(words, count, at, term)) {
    at += 3;
    return true;
  }
  return ParseTerm(words[at++], term);
}

std::optional<NumberComparison> ComparisonOf(std::string_view op) {
  if (op.empty() || op.find_first_not_of("<>=!") != std::string_view::npos) return std::nullopt;
  // The same reading as a comparison of two numbers on the text path: an operator word
  // that is none of these compares for inequality.
  if (op == "<") return NumberComparison::Less;
  if (op == ">") return NumberComparison::Greater;
  if (op == "<=") return NumberComparison::LessOrEqual;
  if (op == ">=") return NumberComparison::GreaterOrEqual;
  if (op == "=" || op == "==") return NumberComparison::Equal;
  return NumberComparison::NotEqual;
}

bool Holds(NumberComparison comparison, int64_t l, int64_t r) {
  switch (comparison) {
    case NumberComparison::Less:
      return l < r;
    case NumberComparison::Greater:
      return l > r;
    case NumberComparison::LessOrEqual:
      return l <= r;
    case NumberComparison::GreaterOrEqual:
      return l >= r;
    case NumberComparison::Equal:
      return l == r;
    case NumberComparison::NotEqual:
      return l != r;
  }
  return false;
}

bool IsCommand(int index, std::string_view word) {
  return index == CommandIndex(word);
}

// if A op B, while A op B and their _not forms: one comparison of two terms.
bool PrepareTest(TScanThread& runner, LinePlan& plan) {
  const std::string& text = plan.text;
  if (!OnlyPlainCharacters(text, "#<>=!.") || WordCount(text) != 3) return false;
  std::optional<NumberComparison> comparison = ComparisonOf(RawWordView(text, 2).text);
  if (!comparison || !ParseTerm(RawWordView(text, 1).text, plan.left) ||
      !ParseTerm(RawWordView(text, 3).text, plan.right)) {
    return false;
  }
  std::optional<int> jump = BlockJump(runner, plan.commandIndex);
  if (!jump) return false;
  plan.comparison = *comparison;
  plan.jumpTo = *jump;
  plan.negated =
      IsCommand(plan.commandIndex, "if_not") || IsCommand(plan.commandIndex, "while_not");
  plan.form = FastForm::Test;
  return true;
}

// set #name followed by one term, or by two joined by "+" or "-", blanks between them.
bool PrepareSetNumber(LinePlan& plan) {
  const std::string& text = plan.text;
  if (!OnlyPlainCharacters(text, "#+-.%[]")) return false;
  NumberTerm target;
  if (!ParseTerm(RawWordView(text, 1).text, target) || !target.Own()) return false;
  std::string_view value = RawWordView(text, -2).text;
  std::string_view words[8];
  size_t count = 0;
  for (size_t pos = 0; pos < value.size();) {
    if (value[pos] == ' ') {
      ++pos;
      continue;
    }
    size_t end = std::min(value.find(' ', pos), value.size());
    if (count == std::size(words)) return false;
    words[count++] = value.substr(pos, end - pos);
    pos = end;
  }
  size_t at = 0;
  if (!ParseSetTerm(words, count, at, plan.left)) return false;
  plan.operation = 0;
  if (at < count) {
    if (words[at] != "+" && words[at] != "-") return false;
    plan.operation = words[at++][0];
    if (!ParseSetTerm(words, count, at, plan.right)) return false;
  }
  if (at != count) return false;
  plan.target = std::move(target.slot);
  plan.form = FastForm::SetNumber;
  return true;
}

void PrepareForm(TScanThread& runner, LinePlan& plan) {
  plan.form = FastForm::None;
  const int index = plan.commandIndex;
  if (IsCommand(index, "else") || IsCommand(index, "end_while")) {
    if (std::optional<int> jump = BlockJump(runner, index)) {
      plan.jumpTo = *jump;
      plan.form = FastForm::Jump;
    }
    return;
  }
  const bool test = IsCommand(index, "if") || IsCommand(index, "if_not") ||
                    IsCommand(index, "while") || IsCommand(index, "while_not");
  const bool set = IsCommand(index, "set");
  if (!test && !set) return;
  // Read before the check, so that a change of the reserved words meanwhile makes the
  // form stale rather than wrong.
  Evaluator& evaluator = runner.env().evaluator;
  plan.wordsVersion = evaluator.ReservedWordsVersion();
  if (!evaluator.HoldsNoReservedWord(plan.text)) return;
  if (test) {
    PrepareTest(runner, plan);
  } else {
    PrepareSetNumber(plan);
  }
}

void Prepare(TScanThread& runner, const std::vector<std::string>& lines, int index,
             LinePlan& plan) {
  const std::string& raw = lines[static_cast<size_t>(index)];
  plan.rawEmpty = raw.empty();
  plan.text = raw;
  CutLineComment(plan.text);
  TrimTrailingBlanks(plan.text);
  plan.blockCommentEnd = OpensBlockComment(plan.text) ? FindBlockCommentEnd(lines, index) : -1;
  plan.commandWord = RawWord(plan.text, 0).text;
  plan.commandIndex = plan.commandWord.empty() ? -1 : CommandIndex(plan.commandWord);
  PrepareForm(runner, plan);
  plan.prepared = true;
}

// The value of a term that is not a variable of the runner's own store; false when it
// does not apply now: no such script or variable, or a cell that is no plain number.
bool FixedValue(TScanThread& runner, const NumberTerm& term, int64_t& value) {
  switch (term.kind) {
    case TermKind::Literal:
      value = term.literal;
      return true;
    case TermKind::Variable:
      return false;
    case TermKind::Reference: {
      const TScanThread* store = RunnerOfScript(runner, term.script);
      const NumberSlot* slot = &term.slot;
      return store && ReadNumbers(*store, &slot, &value, 1);
    }
    case TermKind::Element: {
      std::optional<int32_t> number =
          PlainLiteral(ReadArrayElement(runner, term.slot.key, term.row, term.col));
      if (!number) return false;
      value = *number;
      return true;
    }
  }
  return false;
}

// The terms' values as far as they are not the runner's own variables, which are read
// under the store lock with the update.
struct Operands {
  const LinePlan& plan;
  int64_t fixed[2] = {0, 0};
};

bool ReadFixed(TScanThread& runner, Operands& operands, bool withRight) {
  const LinePlan& plan = operands.plan;
  if (!plan.left.Own() && !FixedValue(runner, plan.left, operands.fixed[0])) return false;
  return !withRight || plan.right.Own() || FixedValue(runner, plan.right, operands.fixed[1]);
}

bool InInt32(int64_t value) {
  return value >= std::numeric_limits<int32_t>::min() &&
         value <= std::numeric_limits<int32_t>::max();
}

// Integer expressions work on 32-bit values and wrap; a lone term keeps its value.
bool ComputeSet(const void* form, const int64_t* values, int64_t& result) {
  const Operands& operands = *static_cast<const Operands*>(form);
  const LinePlan& plan = operands.plan;
  size_t next = 0;
  auto value = [&](const NumberTerm& term, size_t side) {
    return term.Own() ? values[next++] : operands.fixed[side];
  };
  const int64_t left = value(plan.left, 0);
  if (!InInt32(left)) return false;
  if (plan.operation == 0) {
    result = left;
    return true;
  }
  const int64_t right = value(plan.right, 1);
  if (!InInt32(right)) return false;
  const int64_t exact = plan.operation == '+' ? left + right : left - right;
  result = static_cast<int32_t>(static_cast<uint32_t>(exact));
  return true;
}

// The runner's own variables among the terms, in order.
size_t VariableSlots(const LinePlan& plan, const NumberSlot* slots[2], bool withRight) {
  size_t count = 0;
  if (plan.left.Own()) slots[count++] = &plan.left.slot;
  if (withRight && plan.right.Own()) slots[count++] = &plan.right.slot;
  return count;
}

bool RunTest(TScanThread& runner, const LinePlan& plan) {
  Operands operands{plan};
  if (!ReadFixed(runner, operands, true)) return false;
  const NumberSlot* slots[2];
  int64_t values[2];
  const size_t count = VariableSlots(plan, slots, true);
  if (count > 0 && !ReadNumbers(runner, slots, values, count)) return false;
  size_t next = 0;
  const int64_t left = plan.left.Own() ? values[next++] : operands.fixed[0];
  const int64_t right = plan.right.Own() ? values[next++] : operands.fixed[1];
  if (Holds(plan.comparison, left, right) == plan.negated) runner.LineIndex = plan.jumpTo;
  return true;
}

bool RunSetNumber(TScanThread& runner, const LinePlan& plan) {
  const bool withRight = plan.operation != 0;
  Operands operands{plan};
  if (!ReadFixed(runner, operands, withRight)) return false;
  const NumberSlot* slots[2];
  const size_t count = VariableSlots(plan, slots, withRight);
  return UpdateNumber(runner, plan.target, slots, count, ComputeSet, &operands);
}

}  // namespace

const LinePlan& LinePlans::Renew(TScanThread& runner,
                                 const std::shared_ptr<const std::vector<std::string>>& lines,
                                 int index) {
  if (lines_ != lines) {
    lines_ = lines;
    plans_.assign(lines->size(), LinePlan{});
  }
  LinePlan& plan = plans_[static_cast<size_t>(index)];
  if (plan.prepared) {
    PrepareForm(runner, plan);  // the reserved words have changed since
  } else {
    Prepare(runner, *lines, index, plan);
  }
  return plan;
}

bool RunFastForm(TScanThread& runner, const LinePlan& plan) {
  if (runner.LogCommands || runner.StopRequested()) return false;
  switch (plan.form) {
    case FastForm::None:
      return false;
    case FastForm::Jump:
      runner.LineIndex = plan.jumpTo;
      return true;
    case FastForm::Test:
      return RunTest(runner, plan);
    case FastForm::SetNumber:
      return RunSetNumber(runner, plan);
  }
  return false;
}

}  // namespace kestrix

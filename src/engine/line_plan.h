#pragma once
// A script line prepared once per lines snapshot: the text after comment removal, the
// command word and its table position, a block comment it opens, and, for the commonest
// lines whose words hold nothing that re-expands, a form that runs without going
// through the text of the line again. A line whose form does not apply at run time (a
// variable is missing, a value is out of range, the commands are being logged) runs on
// the text path as any other line.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/variables.h"

namespace kestrix {

class TScanThread;

// A whole number written in the line, a number variable of the runner's own store, one
// of another script named by its number ("#name.3"), or an array element with written
// indices ("%name [2 3]") whose text is a plain whole number when it is read.
enum class TermKind : uint8_t { Literal, Variable, Reference, Element };

struct NumberTerm {
  TermKind kind = TermKind::Literal;
  int64_t literal = 0;
  NumberSlot slot;          // Variable, Reference: the variable; Element: the array's name
  int64_t script = 0;       // Reference
  size_t row = 0, col = 0;  // Element, 1-based
  bool Own() const { return kind == TermKind::Variable; }
};

enum class FastForm : uint8_t {
  None,
  Jump,       // else, end_while: LineIndex takes jumpTo
  Test,       // if, while and their _not forms: a failed test sets LineIndex to jumpTo
              // (the terms: literals and number variables, own or of another script)
  SetNumber,  // set #name term, set #name term + term, set #name term - term (any kind)
};

// How a comparison reads two whole numbers.
enum class NumberComparison : uint8_t {
  Less,
  Greater,
  LessOrEqual,
  GreaterOrEqual,
  Equal,
  NotEqual
};

struct LinePlan {
  bool prepared = false;
  bool rawEmpty = false;     // the line as written is empty
  std::string text;          // after comment removal and trailing blanks
  int blockCommentEnd = -1;  // >= 0: the line opens a block comment that ends there
  std::string commandWord;   // word 0, lower-cased
  int commandIndex = -1;
  FastForm form = FastForm::None;
  // The reserved words' version the form was checked against.
  uint64_t wordsVersion = 0;
  int jumpTo = 0;
  bool negated = false;
  NumberComparison comparison = NumberComparison::Equal;
  char operation = 0;  // SetNumber: '+', '-', or 0 for a lone term
  NumberSlot target;
  NumberTerm left, right;

  // A form that relies on the line holding no reserved word.
  bool HasWordForm() const { return form == FastForm::Test || form == FastForm::SetNumber; }
};

// The plans of one lines snapshot, made as each line first runs.
class LinePlans {
 public:
  // The plan of line `index` of `lines`, which must be the runner's current snapshot
  // with LineIndex on that line; the plans of an older snapshot are dropped.
  const LinePlan& PlanOf(TScanThread& runner,
                         const std::shared_ptr<const std::vector<std::string>>& lines, int index,
                         uint64_t wordsVersion) {
    if (lines_ == lines) {
      const LinePlan& plan = plans_[static_cast<size_t>(index)];
      if (plan.prepared && (plan.wordsVersion == wordsVersion || !plan.HasWordForm())) return plan;
    }
    return Renew(runner, lines, index);
  }

 private:
  const LinePlan& Renew(TScanThread& runner,
                        const std::shared_ptr<const std::vector<std::string>>& lines, int index);
  std::shared_ptr<const std::vector<std::string>> lines_;
  std::vector<LinePlan> plans_;
};

// Runs the line's form; false when it has none or it does not apply now, and nothing
// was changed: the line then runs on the text path.
bool RunFastForm(TScanThread& runner, const LinePlan& plan);

}  // namespace kestrix

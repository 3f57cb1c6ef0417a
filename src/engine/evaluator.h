#pragma once
// How the runner gets the values of a line's words. The evaluator with substitution of
// variables, reserved words and functions, and the integer expressions, belong to the
// values layer, which implements this interface and is handed to the runners; the
// engine itself only knows this interface.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/message_ids.h"

namespace kestrix {

class TScanThread;

// An integer expression's whole outcome: the result, or the error with its message and
// the position where checking stopped.
struct CalcOutcome {
  std::string result;
  int code = 0;  // 0 when the text computed
  int position = 0;
  MessageId error = MessageId::kNone;

  std::string ErrorText() const { return error == MessageId::kNone ? "" : CatalogText(error); }
};

class Evaluator {
 public:
  virtual ~Evaluator() = default;
  // Word n of line: 0 the lower-cased command word, n > 0 word n, n < 0 the rest of the
  // line from word -n; evaluated as the command word of the line says.
  virtual std::string EvalWord(TScanThread& runner, const std::string& line, int n) = 0;
  // A free text with everything in it substituted, blanks kept as they stand.
  virtual std::string EvalText(TScanThread& runner, const std::string& text) = 0;
  // An integer expression; nothing when the text does not compute.
  virtual std::optional<std::string> CalcExpression(TScanThread& runner,
                                                    const std::string& text) = 0;
  // An integer expression with its error code, text and position.
  virtual CalcOutcome Calculate(TScanThread& runner, const std::string& text) = 0;
  // The condition of a line (if, while and their _not forms), command word included.
  virtual bool EvalCondition(TScanThread& runner, const std::string& line) = 0;

  // True only when no reserved word or function can replace anything in text, whatever
  // the state of the script: a line prepared ahead of its run relies on it. The answer
  // holds while ReservedWordsVersion stays the same.
  virtual bool HoldsNoReservedWord(const std::string& text) const {
    (void)text;
    return false;
  }
  virtual uint64_t ReservedWordsVersion() const { return 0; }
};

}  // namespace kestrix

#pragma once
// The evaluator of a line's words: reserved words and functions, then variables, then
// array elements, as the line's command word allows.
#include <optional>
#include <string>

#include "engine/evaluator.h"
#include "values/reserved_words.h"

namespace kestrix {

class ValueEvaluator : public Evaluator {
 public:
  // Comes with the reserved words that need neither the game client nor a later layer.
  ValueEvaluator();

  std::string EvalWord(TScanThread& runner, const std::string& line, int n) override;
  // wordStart: where the word begins in the line, counted from 1; 0 when it is missing.
  std::string EvalWord(TScanThread& runner, const std::string& line, int n, int& wordStart);
  std::string EvalText(TScanThread& runner, const std::string& text) override;
  std::optional<std::string> CalcExpression(TScanThread& runner, const std::string& text) override;
  CalcOutcome Calculate(TScanThread& runner, const std::string& text) override;
  bool EvalCondition(TScanThread& runner, const std::string& line) override;
  bool HoldsNoReservedWord(const std::string& text) const override;
  uint64_t ReservedWordsVersion() const override { return words_.Version(); }

  // Where each layer registers the reserved words it provides.
  ReservedWordTable& words() { return words_; }
  // What happens after an evaluation in which a read of the game client failed; the
  // layer that reads the client sets it.
  using ClientReadFailure = void (*)(TScanThread& runner);
  void SetClientReadFailure(ClientReadFailure failure) { clientReadFailure_ = failure; }
  // Applies it after a read that failed outside an evaluation of a word (lastmsg tests).
  void ClientReadFailed(TScanThread& runner) {
    if (clientReadFailure_) clientReadFailure_(runner);
  }

 private:
  std::string Substitute(TScanThread& runner, std::string text, EvalMode mode, int n);
  ReservedWordTable words_;
  ClientReadFailure clientReadFailure_ = nullptr;
};

// Registers timers, time and date, the script's state, screen and cursor, options and
// colour constants, and size.
void RegisterBasicReservedWords(ReservedWordTable& words);

// Registers the functions on numbers, texts and arrays, regexp and eval.
void RegisterFunctionWords(ReservedWordTable& words);

}  // namespace kestrix

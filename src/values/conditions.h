#pragma once
// Conditions of if, if_not, while and while_not: tests joined by and, or and xor (also
// && and ||), evaluated strictly from left to right; parentheses group. A test compares
// two values, checks a pixel's colour, or searches the game client's last message.
#include <string>

#include "engine/runner.h"

namespace kestrix {

class ValueEvaluator;

// The whole line, command word included. Syntax errors stop the script and give false.
bool EvalCondition(ValueEvaluator& evaluator, TScanThread& runner, const std::string& line);
// A chain without parentheses whose word 0 is a filler.
bool EvalChain(ValueEvaluator& evaluator, TScanThread& runner, std::string text);
// The test in words 1 to 3 (or 4) of text; the words it used and the filler are removed,
// so the text then begins with the word that followed the test.
bool EvalComparison(ValueEvaluator& evaluator, TScanThread& runner, std::string& text);

// True when lower-cased b occurs in lower-cased a; an empty b occurs everywhere.
bool ContainsText(const std::string& a, const std::string& b);

}  // namespace kestrix

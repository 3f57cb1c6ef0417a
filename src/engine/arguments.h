#pragma once
// How commands and functions take their arguments: word n of the current line evaluated
// as its command word says, as a number, the rest of the line, a word of another text,
// a free text, an integer expression, the line's condition. Every command family goes
// through these instead of calling the evaluator itself; a line that cannot be carried
// out fails through the runner's FailLine, StopScript or PauseScript with its message.
#include <cstdint>
#include <string>

#include "engine/evaluator.h"

namespace kestrix {

class TScanThread;

// Word n of the current line (ScannedLine); n < 0: the rest of the line from word -n.
std::string Arg(TScanThread& runner, int n);

// Word n of text, evaluated as text's own command word says.
std::string WordOf(TScanThread& runner, const std::string& text, int n);

// A free text with everything in it substituted, blanks kept as they stand.
std::string TextOf(TScanThread& runner, const std::string& text);

// An integer expression's outcome: its result, or its error message and position.
CalcOutcome CalcOf(TScanThread& runner, const std::string& text);

// Word n of a parameter text, evaluated as an ordinary parameter (the text stands after
// a command word of the full evaluation); n < 0: the rest from word -n.
std::string ParamOf(TScanThread& runner, const std::string& text, int n);

// Whether the condition of the current line (if, while and their _not forms) holds.
bool ConditionHolds(TScanThread& runner);

// Word n of the current line as a 32-bit whole number; a word that is none fails the
// line with a conversion error.
int32_t IntArg(TScanThread& runner, int n);

// Word n of the current line as a 32-bit whole number, or fallback when it is none.
int32_t IntArgOr(TScanThread& runner, int n, int32_t fallback);

}  // namespace kestrix

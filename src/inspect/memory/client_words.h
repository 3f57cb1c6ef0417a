#pragma once
// The game client's values in the script language: the reserved words that read the
// character (hits, coordx, lastmsg, skills[...] ...), the targets of set that write the
// client's memory, what follows a failed read, and the targeting-cursor address that
// waitfortarget watches. They read the memory of the script's work process (or script
// N's with a reference) at the addresses of the script's client version.
#include "engine/set_command.h"
#include "values/eval_word.h"

namespace kestrix {

// The reserved words, and the failure options after an evaluation whose read failed.
void RegisterClientWords(ValueEvaluator& evaluator);
// The targets of set that write into the client.
void RegisterClientSetTargets(SetTargets& targets);

}  // namespace kestrix

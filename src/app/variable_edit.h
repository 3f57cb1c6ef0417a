#pragma once
// An edit of the variables grid written into the script's variable while the script may
// be running: "#name" as a whole number (0 when the text is none), "$name" as text. The
// lookup and the store happen under one hold of the runner's store lock, so the edit
// never lands in a slot the script has meanwhile moved.
#include <string>

#include "engine/runner.h"

namespace kestrix {

// False when the runner has no such variable (any more); nothing is then changed.
bool EditShownVariable(TScanThread& runner, const std::string& shownName, const std::string& value);

}  // namespace kestrix

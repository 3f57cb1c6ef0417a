#pragma once
// The desktop the program's runners act on. The one place that chooses it, so that a
// real back-end can take over from the simulated one.
#include <memory>
#include <string>

#include "platform/desktop.h"

namespace kestrix::ui {

// scenario: a JSON scenario file for the simulated desktop, or empty for an empty one.
// Nothing, with error set, when the scenario cannot be read.
std::unique_ptr<platform::Desktop> MakeProgramDesktop(const std::string& scenario,
                                                      std::string& error);

}  // namespace kestrix::ui

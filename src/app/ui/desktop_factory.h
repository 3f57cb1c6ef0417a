#pragma once
// The desktop the program's runners act on, chosen in this one place: the real X11
// desktop when the program runs on a display and no scenario is named, else the
// simulated one.
#include <memory>
#include <string>

#include "platform/desktop.h"

namespace kestrix::ui {

// scenario: a JSON scenario file for the simulated desktop; empty: the real desktop, or an
// empty simulated one where there is none.
// Nothing, with error set, when the scenario cannot be read.
std::unique_ptr<platform::Desktop> MakeProgramDesktop(const std::string& scenario,
                                                      std::string& error);

}  // namespace kestrix::ui

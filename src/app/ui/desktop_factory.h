#pragma once
// The desktop the program's runners act on, chosen in this one place: the real desktop
// (Windows', or the X11 display the program runs on) when no scenario is named and there
// is one, else the simulated one.
#include <memory>
#include <string>

#include "platform/desktop.h"

namespace kestrix::ui {

// scenario: a JSON scenario file for the simulated desktop; empty: the real desktop, or an
// empty simulated one where there is none.
// Nothing, with error set, when the scenario cannot be read.
std::unique_ptr<platform::Desktop> MakeProgramDesktop(const std::string& scenario,
                                                      std::string& error);

// The system's own desktop, or null where this build has none or it does not open. One
// definition per system (real_desktop_*.cpp), picked by the build.
std::unique_ptr<platform::Desktop> OpenRealDesktop();

}  // namespace kestrix::ui

#pragma once
// The keyboard layouts that key typing switches between. The user's layouts are listed
// in the registry under HKEY_CURRENT_USER "Keyboard Layout\Preload" as values "1", "2",
// ..., in the order the system cycles through them; switching to the next or previous
// layout walks that list from the active layout.
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace kestrix {

inline constexpr const char* kUsLayout = "00000409";

// The Preload list, upper-case and without repeats, with the active layout in front when
// the list lacks it.
std::vector<std::string> InstalledLayouts(platform::Desktop& desktop);

// Activates the layout after (next) or before (previous) the active one in the list; false
// when there is no other layout to go to.
bool SwitchLayout(platform::Desktop& desktop, bool next);

// The layout that say and the macro bar type in: value "2" of the Preload key when it is
// there and not the US layout, else value "1", else the US layout.
std::string ChooseSecondLayout(platform::Desktop& desktop);

// The program chooses SecondLayout once at start-up; until it has (or after it is set to
// nothing), each use chooses it from the desktop's registry afresh.
void SetSecondLayout(std::optional<std::string> layout);
std::string SecondLayout(platform::Desktop& desktop);

}  // namespace kestrix

/*
 * Reads the user's keyboard layouts from the registry, steps the active layout forwards or
 * backwards through that list, and keeps one second layout for the whole program. A layout set
 * with SetSecondLayout takes precedence; while none is set, SecondLayout works it out from the
 * registry on each call.
 */
#include "input/keyboard_layouts.h"

#include <algorithm>
#include <mutex>

#include "base/cp1251.h"

namespace kestrix {

namespace {

constexpr const char* kPreloadKey = "Keyboard Layout\\Preload";
// The system numbers the Preload values from 1 without gaps; a gap ends the list.
constexpr int kMaxPreloadValues = 64;

std::optional<std::string> PreloadValue(platform::Desktop& desktop, int n) {
  return desktop.RegistryRead(platform::RegistryRoot::CurrentUser, kPreloadKey, std::to_string(n));
}

// Guards chosenSecondLayout, where an empty optional means that no choice has been made.
std::mutex secondLayoutMutex;
std::optional<std::string> chosenSecondLayout;

}  // namespace

std::vector<std::string> InstalledLayouts(platform::Desktop& desktop) {
  std::vector<std::string> layouts;
  for (int n = 1; n <= kMaxPreloadValues; ++n) {
    std::optional<std::string> id = PreloadValue(desktop, n);
    if (!id) break;
    std::string upper = Upper1251(*id);
    // Identifiers are upper-cased before comparing, so the same layout in another letter case is
    // listed once.
    if (std::find(layouts.begin(), layouts.end(), upper) == layouts.end()) layouts.push_back(upper);
  }
  std::string active = Upper1251(desktop.ActiveLayout());
  if (std::find(layouts.begin(), layouts.end(), active) == layouts.end()) {
    // An active layout absent from Preload goes first, so the list is never empty.
    layouts.insert(layouts.begin(), active);
  }
  return layouts;
}

bool SwitchLayout(platform::Desktop& desktop, bool next) {
  std::vector<std::string> layouts = InstalledLayouts(desktop);
  if (layouts.size() < 2) return false;
  std::string active = Upper1251(desktop.ActiveLayout());
  size_t at =
      static_cast<size_t>(std::find(layouts.begin(), layouts.end(), active) - layouts.begin());
  // Adding size - 1 steps back without going below zero: from index 0 of three, (0 + 2) % 3 gives
  // 2.
  size_t to = next ? (at + 1) % layouts.size() : (at + layouts.size() - 1) % layouts.size();
  return desktop.ActivateLayout(layouts[to]);
}

std::string ChooseSecondLayout(platform::Desktop& desktop) {
  std::optional<std::string> second = PreloadValue(desktop, 2);
  // When value 2 is missing or the US layout, value 1 is taken, whatever it holds.
  if (second && *second != kUsLayout) return *second;
  std::optional<std::string> first = PreloadValue(desktop, 1);
  return first ? *first : std::string(kUsLayout);
}

void SetSecondLayout(std::optional<std::string> layout) {
  std::lock_guard lock(secondLayoutMutex);
  chosenSecondLayout = std::move(layout);
}

std::string SecondLayout(platform::Desktop& desktop) {
  {
    std::lock_guard lock(secondLayoutMutex);
    if (chosenSecondLayout) return *chosenSecondLayout;
  }
  return ChooseSecondLayout(desktop);
}

}  // namespace kestrix

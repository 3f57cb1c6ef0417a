/*
 * Builds the command texts the panel buttons speak and finds the settings text behind a house
 * button. Nothing is sent from here: callers get a new string or a pointer into their own
 * settings.
 */
#include "app/assist/control_panels.h"

#include <algorithm>

namespace kestrix::assist {

std::string ShipCommand(std::string_view command, ShipSpeed speed) {
  const bool movement =
      std::find(kShipMovements.begin(), kShipMovements.end(), command) != kShipMovements.end();
  // The match is exact, so "Left" under Slow becomes "Slow Left" while "Turn Left" stays bare at
  // any speed.
  if (!movement || speed == ShipSpeed::Normal) return std::string(command);
  return std::string(kShipSpeedNames[static_cast<size_t>(speed)]) + " " + std::string(command);
}

std::string PetCommand(std::string_view command, const PetCommandOptions& options) {
  std::string text;
  if (options.usePrefix) text = options.prefix + " ";
  text += command;
  if (options.useSuffix) text += " " + options.suffix;
  return text;
}

std::string* HouseText(HouseMenuSettings& texts, int tag) {
  // The order here is the tag order, with tag 1 at index 0. The result points into texts and must
  // not outlive it.
  std::string* byTag[] = {&texts.lockDown, &texts.secure, &texts.release,  &texts.ban,
                          &texts.trash,    &texts.remove, &texts.strongbox};
  if (tag < 1 || tag > static_cast<int>(std::size(byTag))) return nullptr;
  return byTag[tag - 1];
}

}  // namespace kestrix::assist

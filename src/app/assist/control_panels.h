#pragma once
// The ship, house and pet-and-vendor panels speak the game's commands into the main work
// window's chat line; these are the texts they speak.
#include <array>
#include <string>
#include <string_view>

#include "app/settings.h"

namespace kestrix::assist {

// The ship's buttons; a movement button takes the chosen speed in front of its command.
inline constexpr std::array<std::string_view, 8> kShipMovements = {
    "Forward", "Back", "Left", "Right", "Forward Left", "Forward Right", "Back Left", "Back Right"};
inline constexpr std::array<std::string_view, 7> kShipOrders = {
    "Stop", "Turn Left", "Turn Right", "Turn Around", "Raise Anchor", "Drop Anchor", "Unfurl Sail"};

enum class ShipSpeed { Normal, Slow, One, Full };
inline constexpr std::array<std::string_view, 4> kShipSpeedNames = {"Normal", "Slow", "One",
                                                                    "Full"};

// "Full Forward" under Full, "Forward" under Normal; an order ("Stop") is always bare.
std::string ShipCommand(std::string_view command, ShipSpeed speed);

// The pet and vendor buttons, whose captions are their commands.
inline constexpr std::array<std::string_view, 19> kPetCommands = {
    "come", "go",   "stay",  "stop",  "follow", "guard", "attack", "kill", "transfer", "release",
    "buy",  "sell", "stock", "price", "status", "drop",  "give",   "hire", "bye"};

struct PetCommandOptions {
  bool usePrefix = true;
  std::string prefix = "all";
  bool useSuffix = false;
  std::string suffix;
};

// Prefix and blank, the command, blank and suffix, each part as its option says.
std::string PetCommand(std::string_view command, const PetCommandOptions& options);

// The house buttons' texts by tag (1 Lock Down ... 7 Strongbox); null for another tag.
std::string* HouseText(HouseMenuSettings& texts, int tag);
inline constexpr std::array<std::string_view, 7> kHouseButtons = {
    "Lock Down", "Secure", "Release", "Ban", "Trash", "Remove", "Strongbox"};

}  // namespace kestrix::assist

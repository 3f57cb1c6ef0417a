#pragma once
// Where each client version keeps the character's values: one address per value and
// version, the layout kind of the status block, and the number of the first spell. The
// last version ("custom") takes its column from the user, and edits of it take effect
// at once for every reader.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "client/game_client.h"

namespace kestrix::client {

// The values with an address in the table, in the table's order.
enum class ClientValue : uint8_t {
  StatusObject,  // address of a pointer to the status object
  HiddenWar,     // address of a pointer to the hidden and war flags (one address for both)
  Weight,        // weight and maximum weight, two 16-bit words
  LastMessage,   // address of a pointer to a pointer to the text
  Coordinates,   // the middle one of three 32-bit numbers
  Target,        // not 0 while the targeting cursor shows
  Direction,     // one byte
  LastObjectId,
  LastTargetId,
  LastObjectType,
  LastTargetXyz,  // three signed 16-bit numbers
  LastTargetKind,
  LastLiftedId,
  LastSkill,
  LastSpell,
  LastStaticType,
  Skills,  // 16 bits per skill
  FontColour,
  ConsoleText,  // address of a pointer
  ShowNames,    // the five option bytes
  Transparency,
  CriminalActions,
  PathFinding,
  AlwaysRun,
};
inline constexpr size_t kClientValueCount = 24;

// How the client lays out its status object; 0 for a custom version whose family is not
// chosen, which reads as the first layout.
using LayoutKind = int;
// The kinds whose status block has the second (longer) layout.
bool IsSecondLayout(LayoutKind kind);

// The version whose coordinates are laid out differently (x first, z at the target).
inline constexpr int kVersion308 = 8;

// One version's column of the table.
struct ClientAddresses {
  int version = 0;
  LayoutKind kind = 0;
  uint32_t firstSpell = 0;  // the number the client gives the first spell
  std::array<uint32_t, kClientValueCount> at{};

  uint32_t Address(ClientValue value) const { return at[static_cast<size_t>(value)]; }
};

// The families the custom version can be set to, in the order of their list; an index
// outside it (as -1, nothing chosen) gives kind 0.
inline constexpr std::array<const char*, 7> kCustomFamilies = {
    "MU", "< 2.0.3", "2.0.3-3.0.0", "3.0.8", "ML6.0.7.0", "ML6.0.12.3", "ML7.0.4.3"};
LayoutKind CustomFamilyKind(int familyIndex);

class ClientVersionTable {
 public:
  // The column of a version (0 to 23); a version outside the table reads as version 0.
  ClientAddresses Column(int version) const;

  // The custom column. Values below 0 count as 0.
  void SetCustomAddress(ClientValue value, int64_t address);
  void SetCustomFirstSpell(int64_t number);
  void SetCustomFamily(int familyIndex);
  uint32_t CustomAddress(ClientValue value) const;

 private:
  std::array<std::atomic<uint32_t>, kClientValueCount> custom_{};
  std::atomic<uint32_t> customFirstSpell_{0};
  std::atomic<int> customKind_{0};
};

// The table every reader of the program uses.
ClientVersionTable& ClientVersions();

}  // namespace kestrix::client

#include "app/client_settings.h"

#include <optional>

#include "client/client_versions.h"

namespace kestrix {

namespace {

using client::ClientValue;

// The value each key holds, in the order of kCustomClientKeys; nothing: the number of
// the first spell. The last seven keys have long held the edit after their namesake,
// and settings files written that way must read back the same.
constexpr std::array<std::optional<ClientValue>, 25> kKeyValues = {
    ClientValue::AlwaysRun,
    ClientValue::StatusObject,
    ClientValue::Direction,
    ClientValue::ConsoleText,
    ClientValue::Coordinates,
    ClientValue::CriminalActions,
    ClientValue::FontColour,
    ClientValue::HiddenWar,
    ClientValue::LastMessage,
    ClientValue::LastLiftedId,
    ClientValue::LastObjectId,
    ClientValue::LastTargetId,
    ClientValue::LastObjectType,
    ClientValue::LastSkill,
    ClientValue::LastSpell,
    ClientValue::LastStaticType,
    ClientValue::LastTargetKind,
    ClientValue::LastTargetXyz,
    ClientValue::ShowNames,
    ClientValue::PathFinding,
    ClientValue::Skills,
    ClientValue::Target,
    ClientValue::Transparency,
    ClientValue::Weight,
    std::nullopt,
};

}  // namespace

void ApplyCustomClient(const CustomClientSettings& settings) {
  client::ClientVersionTable& table = client::ClientVersions();
  for (size_t i = 0; i < kKeyValues.size(); ++i) {
    if (kKeyValues[i]) {
      table.SetCustomAddress(*kKeyValues[i], settings.offsets[i]);
    } else {
      table.SetCustomFirstSpell(settings.offsets[i]);
    }
  }
  table.SetCustomFamily(settings.clVer);
}

void CollectCustomClient(CustomClientSettings& settings) {
  const client::ClientAddresses custom =
      client::ClientVersions().Column(static_cast<int>(client::kCustomVersionIndex));
  for (size_t i = 0; i < kKeyValues.size(); ++i) {
    uint32_t value = kKeyValues[i] ? custom.Address(*kKeyValues[i]) : custom.firstSpell;
    settings.offsets[i] = static_cast<int>(value);
  }
  settings.clVer = -1;
  for (int family = 0; family < static_cast<int>(client::kCustomFamilies.size()); ++family) {
    if (client::CustomFamilyKind(family) == custom.kind) settings.clVer = family;
  }
}

}  // namespace kestrix

/*
 * Builds the memory contents that the client tests read back. TestClient takes the address column
 * of a version and writes the fixed character and a set of single values into a ClientImage,
 * leaving out whatever that column has no address for. The image's blocks can then be used
 * directly or passed through ClientScenario, which turns them into JSON for a simulated desktop.
 * Expected strings in the tests repeat the numbers given here, so a changed value must be changed
 * there too.
 */
#pragma once
// A game client for the tests: the character every client test shows, laid out by
// ClientImage at the addresses of a chosen version, as the memory of process 4242 behind
// the client window 1001 of a simulated desktop.
#include <sstream>
#include <string>

#include "client/client_image.h"

namespace kestrix::testing {

// The numbers differ from one another, so a field read at a wrong offset shows up as a wrong
// value. Gold needs more than 16 bits: a read of its low two bytes would give 4464 instead of
// 70000.
inline client::StatusBlock TestCharacter() {
  client::StatusBlock s;
  s.name = "Hero";
  s.hits = 51, s.strength = 60, s.stamina = 52, s.dexterity = 53, s.mana = 54;
  s.intelligence = 55, s.gold = 70000, s.armor = 12, s.weight = 130;
  s.maxHits = 61, s.maxStamina = 62, s.maxMana = 63;
  s.physical = 21, s.fire = 22, s.cold = 23, s.poison = 24, s.energy = 25;
  s.luck = 300, s.damage = 11, s.maxDamage = 15, s.followers = 2, s.maxFollowers = 5;
  return s;
}

// Everything the table has an address for, in the version's layout.
inline client::ClientImage TestClient(int version, const std::string& message = "You see: a dog",
                                      bool utf16 = false) {
  using client::ClientValue;
  client::ClientAddresses column = client::ClientVersions().Column(version);
  client::ClientImage image(column);
  // An address of 0 means the version does not have the value, so the setter for it is skipped.
  auto has = [&](ClientValue v) { return column.Address(v) != 0; };
  if (has(ClientValue::StatusObject)) image.SetStatus(TestCharacter());
  if (has(ClientValue::LastMessage)) image.SetLastMessage(message, utf16);
  if (has(ClientValue::Weight)) image.SetWeightWords(130, 400);
  // The target id has its top bit set on purpose: it must come out as 2147483649, not as a
  // negative number.
  const std::pair<ClientValue, uint32_t> plain[] = {{ClientValue::LastObjectId, 0x40001234},
                                                    {ClientValue::LastTargetId, 0x80000001},
                                                    {ClientValue::LastObjectType, 0x0EED},
                                                    {ClientValue::LastTargetKind, 2},
                                                    {ClientValue::LastLiftedId, 0x40000099},
                                                    {ClientValue::LastSkill, 25},
                                                    {ClientValue::LastSpell, 4},
                                                    {ClientValue::LastStaticType, 0x1234},
                                                    {ClientValue::Target, 1},
                                                    {ClientValue::FontColour, 0x0481},
                                                    {ClientValue::ShowNames, 1},
                                                    {ClientValue::Transparency, 0},
                                                    {ClientValue::PathFinding, 1},
                                                    {ClientValue::CriminalActions, 0},
                                                    {ClientValue::AlwaysRun, 1}};
  for (auto [value, number] : plain) {
    if (has(value)) image.SetValue(value, number);
  }
  if (has(ClientValue::Direction)) image.SetDirection(3);
  // The negative z checks that the sign survives reading.
  if (has(ClientValue::LastTargetXyz)) image.SetLastTarget(1400, 1401, -20);
  if (has(ClientValue::HiddenWar)) image.SetFlags(0x80, 0);  // hidden, not at war
  if (has(ClientValue::Skills)) {
    // Skills are in tenths: 1000 is shown as 100.0 by the panel. Skill 0 is set as well because
    // one layout moves the skills from 1 on but leaves 0 in place.
    image.SetSkill(0, 500);
    image.SetSkill(2, 333);
    image.SetSkill(25, 1000);
  }
  // Last: under "3.0.8" z is kept at the target address.
  if (has(ClientValue::Coordinates)) image.SetCoordinates({1500, 1600, -5});
  return image;
}

// The simulated desktop's scenario with the image as the client's memory.
inline std::string ClientScenario(const client::ClientImage& image, const std::string& title = "") {
  // The pid ties the two parts together: the window names process 4242, and the process entry
  // carries the memory.
  std::ostringstream json;
  json << R"({"windows": [{"handle": 1001, "class": "Ultima Online", "pid": 4242, "title": ")"
       << title << R"("}],)"
       << R"("processes": [{"pid": 4242, "name": "client.exe", "bits": 32, "memory": [)";
  bool first = true;
  for (const client::ImageBlock& block : image.Blocks()) {
    json << (first ? "" : ",") << R"({"address": )" << block.address << R"(, "hex": ")";
    for (unsigned char byte : block.bytes) {
      // High half first, so 0x4a becomes "4a". The byte is unsigned, which keeps both indexes
      // between 0 and 15.
      json << "0123456789abcdef"[byte >> 4] << "0123456789abcdef"[byte & 15];
    }
    json << R"("})";
    first = false;
  }
  json << "]}]}";
  return json.str();
}

}  // namespace kestrix::testing

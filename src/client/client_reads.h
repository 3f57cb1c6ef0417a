#pragma once
// Reading the character's values out of a client's memory: the status block in both
// layouts, the last message, the coordinates, skills, the war and hidden flags and the
// plain numbers of the address table. Every reader takes the memory through
// MemorySource, so the same code serves a real process, the simulated desktop and a
// reader that keeps what one script line has read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "client/client_versions.h"

namespace kestrix::client {

class MemorySource {
 public:
  virtual ~MemorySource() = default;
  // The bytes transferred, from the start of the range.
  virtual size_t Read(uint64_t address, void* buffer, size_t size) = 0;
};

// Reads that transfer every byte, or nothing.
std::optional<uint32_t> ReadU32(MemorySource& memory, uint64_t address);
std::optional<uint16_t> ReadU16(MemorySource& memory, uint64_t address);
std::optional<uint8_t> ReadU8(MemorySource& memory, uint64_t address);

// The status block. Fields a layout lacks stay 0 (the block says which layout it is).
struct StatusBlock {
  bool secondLayout = false;
  std::string name;
  int32_t hits = 0, strength = 0, stamina = 0, dexterity = 0, mana = 0, intelligence = 0;
  uint32_t gold = 0;
  int32_t armor = 0, weight = 0;  // first layout
  int32_t maxHits = 0, maxStamina = 0, maxMana = 0;
  int32_t physical = 0, fire = 0, cold = 0, poison = 0, energy = 0;
  int32_t luck = 0, damage = 0, maxDamage = 0, followers = 0, maxFollowers = 0;
};
// Nothing when the version has no status address or any step of the read fails.
std::optional<StatusBlock> ReadStatusBlock(MemorySource& memory, const ClientAddresses& client);

// The low and high 16-bit words at the weight address.
struct WeightWords {
  uint16_t weight = 0, maximum = 0;
};
std::optional<WeightWords> ReadWeightWords(MemorySource& memory, const ClientAddresses& client);

// The last message line: pointer, pointer, then 256 bytes, UTF-16 when the second byte is
// below 32 (converted to code page 1251), otherwise single-byte up to the first NUL.
std::optional<std::string> ReadLastMessage(MemorySource& memory, const ClientAddresses& client);
// The text of a client buffer as the last message and the custom search read it.
std::string ClientText(const unsigned char* bytes, size_t size);

struct Coordinates {
  int32_t x = 0, y = 0, z = 0;
};
// With versionRule, version "3.0.8" lays them out x, y and takes z from the target address.
std::optional<Coordinates> ReadCoordinates(MemorySource& memory, const ClientAddresses& client,
                                           bool versionRule);

// How much of the skill table the panel reads at once.
inline constexpr size_t kSkillTableBytes = 230;

// Skill n's value in tenths (signed 16-bit); nothing for a number outside 0 to 57.
std::optional<int32_t> ReadSkill(MemorySource& memory, const ClientAddresses& client, int number);
// How far past the skill table skill n lies: kind 5 keeps skills 1 on 112 bytes further,
// which is why a reader of the whole table takes 230 bytes (58 values end at byte 228).
size_t SkillOffset(LayoutKind kind, int number);
uint64_t SkillAddress(const ClientAddresses& client, int number);

std::optional<int64_t> ReadWar(MemorySource& memory, const ClientAddresses& client);
std::optional<int64_t> ReadHidden(MemorySource& memory, const ClientAddresses& client);

// The last target's x, y and z: signed 16-bit at + 0, + 2, + 4.
std::optional<int32_t> ReadLastTargetPart(MemorySource& memory, const ClientAddresses& client,
                                          int part);
// An unsigned 32-bit value at a value's address; nothing for a version without one.
std::optional<uint32_t> ReadValue(MemorySource& memory, const ClientAddresses& client,
                                  ClientValue value);

// The console text: the pointer at the console address, then the UTF-16 text 12 bytes
// past it, as long as the byte 8 past it says; in code page 1251.
std::optional<std::string> ReadConsoleText(MemorySource& memory, const ClientAddresses& client);

// The text of spell n as the version numbers its spells; empty below the first number.
std::string SpellNameOf(const ClientAddresses& client, int64_t number);

}  // namespace kestrix::client

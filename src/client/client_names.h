#pragma once
// The names of the client's skills and spells, by their numbers.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrix::client {

inline constexpr int kSkillCount = 58;
inline constexpr int kSpellSlots = 693;

struct SkillName {
  std::string_view name;
  std::string_view second;  // the other name it is also known by; empty when none
};
// Skill 0 to 57; nothing outside.
SkillName SkillNames(int number);
// The number of a skill named by either of its names, ignoring case; -1 when none is.
int SkillNumberOfName(std::string_view name);

// The text of spell slot 0 to 692; empty for a slot without a spell and outside.
std::string_view SpellSlotName(int64_t slot);

}  // namespace kestrix::client

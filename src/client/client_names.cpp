#include "client/client_names.h"

#include <array>
#include <initializer_list>

#include "base/cp1251.h"

namespace kestrix::client {

namespace {

constexpr std::array<SkillName, kSkillCount> kSkills = {{
    {"Alchemy", ""},
    {"Anatomy", ""},
    {"Animal Lore", "AnimalLore"},
    {"ItemID", "Item Identification"},
    {"Arms Lore", "ArmsLore"},
    {"Parrying", ""},
    {"Begging", ""},
    {"Blacksmithing", "Blacksmithy"},
    {"Bowcraft", "Fletching"},
    {"Peacemaking", ""},
    {"Camping", ""},
    {"Carpentry", ""},
    {"Cartography", ""},
    {"Cooking", ""},
    {"Detect Hidden", "DetectHidden"},
    {"Enticement", "Discordance"},
    {"Evaluate Intelligence", "EvaluateIntelligence"},
    {"Healing", ""},
    {"Fishing", ""},
    {"Forensic Evaluation", "ForensicEvaluation"},
    {"Herding", ""},
    {"Hiding", ""},
    {"Provocation", ""},
    {"Inscription", ""},
    {"Lockpicking", ""},
    {"Magery", ""},
    {"Magic Resistance", "MagicResistance"},
    {"Tactics", ""},
    {"Snooping", ""},
    {"Musicianship", ""},
    {"Poisoning", ""},
    {"Archery", ""},
    {"Spirit Speak", "SpiritSpeak"},
    {"Stealing", ""},
    {"Tailoring", ""},
    {"Animal Taming", "AnimalTaming"},
    {"TasteID", "Taste Identification"},
    {"Tinkering", ""},
    {"Tracking", ""},
    {"Veterinary", ""},
    {"Swordsmanship", ""},
    {"Mace Fighting", "MaceFighting"},
    {"Fencing", ""},
    {"Wrestling", ""},
    {"Lumberjacking", ""},
    {"Mining", ""},
    {"Meditation", ""},
    {"Stealth", ""},
    {"Remove Trap", "RemoveTrap"},
    {"Necro", "Necromancy"},
    {"Focus", ""},
    {"Chivalry", ""},
    {"Bushido", ""},
    {"Ninjitsu", ""},
    {"Spellweaving", ""},
    {"Mysticism", ""},
    {"Imbuing", ""},
    {"Throwing", ""},
}};

// Slots 0 to 63: the magery spells, as the client names them ("Firball" among them).
constexpr std::array<std::string_view, 64> kMagery = {
    "Clumsy",
    "Create Food",
    "Feeblemind",
    "Heal",
    "Magic Arrow",
    "Night Sight",
    "Reactive Armor",
    "Weaken",
    "Agility",
    "Cunning",
    "Cure",
    "Harm",
    "Magic Trap",
    "Magic Untrap",
    "Protection",
    "Strength",
    "Bless",
    "Firball",
    "Magic Lock",
    "Poison",
    "Telekinesis",
    "Teleport",
    "Unlock",
    "Wall of Stone",
    "Archcure",
    "Archprotection",
    "Curse",
    "Fire Field",
    "Greater Heal",
    "Lightning",
    "Mana Drain",
    "Recall",
    "Blade Spirits",
    "Dispel Field",
    "Incognito",
    "Magic Reflection",
    "Mind Blast",
    "Paralyze",
    "Poison Field",
    "Summon Creature",
    "Dispel",
    "Energy Bolt",
    "Explosion",
    "Invisibility",
    "Mark",
    "Mass Curse",
    "Paralyze Field",
    "Reveal",
    "Chain Lightning",
    "Energy Field",
    "Flamestrike",
    "Gate Travel",
    "Mana Vampire",
    "Mass Dispel",
    "Meteor Swarm",
    "Polymorph",
    "Earthquake",
    "Energy Vortex",
    "Resurrection",
    "Summon Air",
    "Summon Demon",
    "Summon Earth",
    "Summon Fire",
    "Summon Water",
};

struct SpellGroup {
  int first;
  std::initializer_list<std::string_view> names;
};

// The schools of the later clients, each from its first slot on.
const std::array<SpellGroup, 6> kSchools = {{
    {100,
     {"Animate Dead", "Blood Oath", "Corpse Skin", "Curse Weapon", "Evil Omen", "Horrific Beast",
      "Lich Form", "Mind Rot", "Pain Spike", "Poison Strike", "Strangle", "Summon Familiar",
      "Vampiric Embrace", "Vengeful Spirit", "Wither", "Wraith Form", "Exorcism"}},
    {200,
     {"Cleanse by Fire", "Close Wounds", "Consecrate Weapon", "Dispel Evil", "Divine Fury",
      "Enemy of One", "Holy Light", "Noble Sacrifice", "Remove Curse", "Sacred Journey"}},
    {400,
     {"Honorable Execution", "Confidence", "Evasion", "Counter Attack", "Lightning Strike",
      "Momentum Strike"}},
    {500,
     {"Focus Attack", "Death Strike", "Animal Form", "Ki Attack", "Surprise Attack", "Backstab",
      "Shadow Jump", "Mirror Image"}},
    {600,
     {"Arcane Circle", "Gift of Renewal", "Immolating Weapon", "Attunement", "Thunderstorm",
      "Nature's Fury", "Summon Fey", "Summon Fiend", "Reaper Form", "Wildfire", "Essense of Wind",
      "Dryad Allure", "Ethereal Voyage", "Word of Death", "Gift of Life", "Arcane Empowerment"}},
    {677,
     {"Nether Bolt", "Healing Stone", "Purge Magic", "Enchant", "Sleep", "Eagle Strike",
      "Animated Weapon", "Stone Form", "Spell Trigger", "Mass Sleep", "Cleansing Winds", "Bombard",
      "Spell Plague", "Hail Storm", "Nether Cyclone", "Rising Colossus"}},
}};

}  // namespace

SkillName SkillNames(int number) {
  if (number < 0 || number >= kSkillCount) return {};
  return kSkills[static_cast<size_t>(number)];
}

int SkillNumberOfName(std::string_view name) {
  const std::string wanted = Lower1251(std::string(name));
  if (wanted.empty()) return -1;
  for (int i = 0; i < kSkillCount; ++i) {
    const SkillName& skill = kSkills[static_cast<size_t>(i)];
    if (Lower1251(std::string(skill.name)) == wanted) return i;
    if (!skill.second.empty() && Lower1251(std::string(skill.second)) == wanted) return i;
  }
  return -1;
}

std::string_view SpellSlotName(int64_t slot) {
  if (slot < 0 || slot >= kSpellSlots) return {};
  if (slot < static_cast<int64_t>(kMagery.size())) return kMagery[static_cast<size_t>(slot)];
  for (const SpellGroup& group : kSchools) {
    int64_t at = slot - group.first;
    if (at >= 0 && at < static_cast<int64_t>(group.names.size())) return group.names.begin()[at];
  }
  return {};
}

}  // namespace kestrix::client

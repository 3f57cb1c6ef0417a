/*
 * Reads the client's character data from memory and turns it into the texts of the character panel
 * and the window title. ReadCharPanel looks up the addresses for the client version, reads the
 * values one by one and passes them to the formatting functions, which show an absent value as
 * "error". RebuildTitle then picks from the same value lines by index, so their order in
 * ValueLines is shared by both. DrinkTimer keeps its countdown between calls, and the remaining
 * functions map stored option numbers to panel parts, title items and the client to read.
 */
#include "app/char_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/cp1251.h"
#include "client/client_names.h"
#include "client/game_client.h"

namespace kestrix {

namespace {

std::string N(int64_t value) {
  return std::to_string(value);
}

constexpr int kSecondNameSkill = 15;

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  std::string out = text;
  // The extra zero comes only when padding left none in front: 0x1F in 4 digits stays "001F",
  // while 0x40001234 in 8 digits becomes "040001234".
  if (out[0] != '0') out = "0" + out;
  return out;
}

std::string IdText(const std::optional<uint32_t>& value, bool hex, int digits) {
  if (!value) return "error";
  return hex ? Hex(*value, digits) : N(*value);
}

template <typename T>
std::string Plain(const std::optional<T>& value) {
  return value ? N(*value) : "error";
}

std::string Named(const std::optional<uint32_t>& value, const std::string& name) {
  if (!value) return "error";
  return N(*value) + " (" + name + ")";
}

}  // namespace

// Both layouts begin with hits, mana, stamina, gold, weight and armor, in that order. RebuildTitle
// addresses these lines as 0 to 5, so a new line may only go after them.
std::vector<std::string> ValueLines(const std::optional<client::StatusBlock>& status,
                                    const std::optional<client::WeightWords>& weight) {
  if (!status) return std::vector<std::string>(6, "error");
  const client::StatusBlock& s = *status;
  // The first layout takes the limits from the attributes: strength 100 gives a weight limit of 4
  // * 100 + 30 = 430. Strength is widened to 64 bits before the multiplication.
  if (!s.secondLayout) {
    return {N(s.hits) + "/" + N(s.strength),
            N(s.mana) + "/" + N(s.intelligence),
            N(s.stamina) + "/" + N(s.dexterity),
            N(s.gold),
            N(s.weight) + "/" + N(4 * int64_t{s.strength} + 30),
            N(s.armor)};
  }
  // The weight words are used for the second layout alone, and their absence spoils just this
  // line.
  std::string weightLine = weight ? N(weight->weight) + "/" + N(weight->maximum) : "error";
  return {N(s.hits) + "/" + N(s.maxHits) + " - " + N(s.strength),
          N(s.mana) + "/" + N(s.maxMana) + " - " + N(s.intelligence),
          N(s.stamina) + "/" + N(s.maxStamina) + " - " + N(s.dexterity),
          N(s.gold),
          weightLine,
          N(s.physical) + "." + N(s.fire) + "." + N(s.cold) + "." + N(s.poison) + "." + N(s.energy),
          N(s.damage) + "-" + N(s.maxDamage),
          N(s.followers) + "/" + N(s.maxFollowers) + "     " + N(s.luck)};
}

std::string TenthsText(int32_t value) {
  std::string text = N(value);
  // The point goes before the last digit: 505 becomes "50.5". A single digit such as 5 first gives
  // ".5", and the next line puts the zero in front.
  text.insert(text.size() - 1, ".");
  if (text[0] == '.') text = "0" + text;
  return text;
}

// Returns one row for each skill whatever could be read. A skill without bytes keeps the value
// "error", so the list does not change its length.
std::vector<SkillRow> SkillRows(const std::optional<std::string>& bytes, int kind, bool byName) {
  std::vector<SkillRow> rows;
  for (int n = 0; n < client::kSkillCount; ++n) {
    client::SkillName names = client::SkillNames(n);
    SkillRow row{n, std::string(kind >= 4 && n == kSecondNameSkill ? names.second : names.name),
                 "error"};
    size_t at = client::SkillOffset(kind, n);
    // Both bytes of the value must lie inside the buffer. They are copied with memcpy because the
    // offset need not be aligned for a 16-bit read.
    if (bytes && at + 2 <= bytes->size()) {
      int16_t value = 0;
      std::memcpy(&value, bytes->data() + at, 2);
      row.value = TenthsText(value);
    }
    rows.push_back(std::move(row));
  }
  if (byName) {
    // The names are compared in lower case by code page 1251. The sort is stable, so rows with
    // equal names stay in skill order, and each row carries its own number along.
    std::stable_sort(rows.begin(), rows.end(), [](const SkillRow& a, const SkillRow& b) {
      return Lower1251(a.name) < Lower1251(b.name);
    });
  }
  return rows;
}

// Adds the same fifteen lines in the same order whatever is absent, so a value's place in the
// column never shifts. hex affects the ids and types only.
std::vector<std::string> SecondColumn(const LastValues& v, uint32_t firstSpell, bool hex) {
  static constexpr std::array<const char*, 8> kDirections = {"N", "NE", "E", "SE",
                                                             "S", "SW", "W", "NW"};
  static constexpr std::array<const char*, 4> kKinds = {" (none)", " (Item)", " (Ground)",
                                                        " (Static)"};
  std::vector<std::string> lines;
  lines.push_back(v.at ? N(v.at->x) : "error");
  lines.push_back(v.at ? N(v.at->y) : "error");
  lines.push_back(v.at ? N(v.at->z) : "error");
  // The range is tested before the table is indexed: 2 shows "2 (E)", while 9 shows "9 (-)". An
  // absent direction becomes "error" inside Named.
  lines.push_back(
      Named(v.direction, v.direction && *v.direction < 8 ? kDirections[*v.direction] : "-"));
  lines.push_back(IdText(v.objectId, hex, 8));
  lines.push_back(IdText(v.objectType, hex, 4));
  lines.push_back(IdText(v.targetId, hex, 8));
  lines.push_back(Plain(v.targetX));
  lines.push_back(Plain(v.targetY));
  lines.push_back(Plain(v.targetZ));
  // The number stays visible for a kind outside the table: 2 gives "2 (Ground)" and 7 gives "7
  // (unknown)".
  lines.push_back(!v.targetKind ? "error"
                                : N(*v.targetKind) +
                                      (*v.targetKind < 4 ? kKinds[*v.targetKind] : " (unknown)"));
  lines.push_back(IdText(v.liftedId, hex, 8));
  std::string skill = "unknown";
  // The comparison is made unsigned before the cast to int, so a huge value from memory cannot
  // turn into a negative index.
  if (v.skill && *v.skill < static_cast<uint32_t>(client::kSkillCount))
    skill = std::string(client::SkillNames(static_cast<int>(*v.skill)).name);
  lines.push_back(Named(v.skill, skill));
  std::string spell = "unknown";
  if (v.spell) {
    // The difference is taken in signed 64 bits: spell 3 with firstSpell 5 gives -2 and is shown
    // as unknown, where unsigned arithmetic would wrap to a large number.
    int64_t slot = int64_t{*v.spell} - firstSpell;
    if (slot >= 0 && slot < client::kSpellSlots) spell = std::string(client::SpellSlotName(slot));
  }
  lines.push_back(Named(v.spell, spell));
  lines.push_back(IdText(v.staticType, hex, 4));
  return lines;
}

bool IsEmptyBottleMessage(const std::string& message) {
  // The whole text must match, capital "Y" included. The variant that Tick returns with a small
  // "y" is therefore not recognised as a new bottle message.
  return message == "You put the empty bottle in your pack." ||
         message == "You put the empty bottless in your pack.";
}

// Counts down by one on each call, whatever the message is. A bottle message at zero starts the
// count and comes back unchanged; one that arrives during the count comes back with a small "y".
// With a delay of 10 the count starts at 20 and the next call leaves 19.
std::string DrinkTimer::Tick(const std::string& message, int delaySeconds) {
  if (ticks_ > 0) --ticks_;
  if (!IsEmptyBottleMessage(message)) return message;
  // The count was lowered above, so a bottle message on the very call that brings it to zero
  // already starts a new one.
  if (ticks_ == 0) {
    ticks_ = 2 * delaySeconds;
    return message;
  }
  std::string changed = message;
  changed[0] = 'y';
  return changed;
}

TitleItems TitleItemsFromBits(int bits) {
  TitleItems items;
  // A nonzero mask result counts as true: bits 5 switch on coords (1) and weight (4).
  items.coords = bits & 1, items.armor = bits & 2, items.weight = bits & 4, items.gold = bits & 8;
  items.stam = bits & 16, items.mana = bits & 32, items.hits = bits & 64, items.drink = bits & 128;
  return items;
}

// The inverse of TitleItemsFromBits for the eight low bits; higher bits have no item and are lost
// on the way through.
int TitleItemBits(const TitleItems& items) {
  return (items.coords ? 1 : 0) | (items.armor ? 2 : 0) | (items.weight ? 4 : 0) |
         (items.gold ? 8 : 0) | (items.stam ? 16 : 0) | (items.mana ? 32 : 0) |
         (items.hits ? 64 : 0) | (items.drink ? 128 : 0);
}

// The form numbers are single choices and not flags to be combined: 3 is not 2 plus 1 but an
// unknown form, which gives no parts.
std::optional<CharPanelParts> PartsOfForm(int formType) {
  // From everything to one panel alone; the values come first where they are shown.
  switch (formType) {
    case 16:
      return CharPanelParts{true, true, true, true};
    case 8:
      return CharPanelParts{true, true, false, false};
    case 4:
      return CharPanelParts{true, false, true, false};
    case 2:
      return CharPanelParts{true, false, false, true};
    case 1:
      return CharPanelParts{true, false, false, false};
    case 32:
      return CharPanelParts{false, true, false, false};
    case 64:
      return CharPanelParts{false, false, true, false};
    default:
      return std::nullopt;
  }
}

std::string RebuildTitle(const std::string& title, const TitleItems& items,
                         const std::vector<std::string>& lines,
                         const std::optional<client::Coordinates>& at, int drinkTicks) {
  // The text up to the first ")" is kept and everything after it is replaced, so repeated rebuilds
  // do not pile up values. Without a ")" the title is cut at the separator, or kept whole when
  // that is not found either.
  size_t end = title.find(')');
  std::string text;
  if (end != std::string::npos) {
    text = title.substr(0, end + 1);
  } else {
    text = title.substr(0, title.find("   -   "));
  }
  // The guard matters because the number of lines depends on what was read; a missing one shows as
  // "error".
  auto line = [&](size_t i) { return i < lines.size() ? lines[i] : std::string("error"); };
  text += "   -";
  // The title has its own order: armor (5) comes before weight (4) and gold (3), so the indexes
  // must follow ValueLines and not the sequence here.
  if (items.hits) text += "   h." + line(0);
  if (items.mana) text += "   m." + line(1);
  if (items.stam) text += "   s." + line(2);
  if (items.armor) text += "     a." + line(5);
  if (items.weight) text += "   w." + line(4);
  if (items.gold) text += "   g." + line(3);
  if (items.coords && at) text += "     " + N(at->x) + "  " + N(at->y);
  // Two ticks make one second, rounded down: 9 ticks show 4, and the last tick shows 0.
  if (items.drink && drinkTicks > 0) text += "    " + N(drinkTicks / 2);
  return text;
}

}  // namespace kestrix

namespace kestrix {

CharPanelView ReadCharPanel(client::MemorySource& memory, const CharPanelRequest& request) {
  using client::ClientValue;
  const client::ClientAddresses c = client::ClientVersions().Column(request.version);
  CharPanelView view;
  if (request.skills) {
    std::optional<std::string> bytes;
    // An address of zero means there is nothing to read for this version; bytes then stays absent
    // and the skill rows show "error".
    if (uint32_t address = c.Address(ClientValue::Skills)) {
      std::string buffer(kSkillBytes, '\0');
      // A partial read is thrown away whole, so values from a half-filled buffer are never shown.
      if (memory.Read(address, buffer.data(), buffer.size()) == buffer.size()) bytes = buffer;
    }
    view.skills = SkillRows(bytes, c.kind, request.skillsByName);
  }
  // Each value below is read on its own, so one failed read does not blank the others, and the
  // values may come from slightly different moments of the running client.
  std::optional<client::StatusBlock> status = client::ReadStatusBlock(memory, c);
  view.name = status ? status->name : "error";
  view.valueLines = ValueLines(status, client::ReadWeightWords(memory, c));
  view.lastMessage = client::ReadLastMessage(memory, c).value_or("error");
  LastValues v;
  // The panel shows the coordinates as the client keeps them, without the "3.0.8" rule.
  v.at = client::ReadCoordinates(memory, c, false);
  if (uint32_t address = c.Address(ClientValue::Direction))
    v.direction = client::ReadU8(memory, address);
  v.objectId = client::ReadValue(memory, c, ClientValue::LastObjectId);
  v.objectType = client::ReadValue(memory, c, ClientValue::LastObjectType);
  v.targetId = client::ReadValue(memory, c, ClientValue::LastTargetId);
  v.targetX = client::ReadLastTargetPart(memory, c, 0);
  v.targetY = client::ReadLastTargetPart(memory, c, 1);
  v.targetZ = client::ReadLastTargetPart(memory, c, 2);
  v.targetKind = client::ReadValue(memory, c, ClientValue::LastTargetKind);
  v.liftedId = client::ReadValue(memory, c, ClientValue::LastLiftedId);
  v.skill = client::ReadValue(memory, c, ClientValue::LastSkill);
  v.spell = client::ReadValue(memory, c, ClientValue::LastSpell);
  v.staticType = client::ReadValue(memory, c, ClientValue::LastStaticType);
  view.at = v.at;
  // firstSpell comes from the version's column, because spell numbers have to be shifted by it
  // before they can be named.
  view.secondColumn = SecondColumn(v, c.firstSpell, request.hex);
  return view;
}

// Only the top-client choice searches for a window and opens a process, with the access asked for.
// The others return a copy of a source the caller already has, and a number that matches no case
// falls back to the script's.
ClientSource ChooseClientSource(platform::Desktop& desktop, int choice, const ClientSource& script,
                                const ClientSource& mainWork, uint32_t access) {
  switch (static_cast<CharParamsFrom>(choice)) {
    case CharParamsFrom::TopClient: {
      ClientSource top;
      top.window = desktop.FindWindow(std::string(client::kWindowClass), std::nullopt);
      // Without a window no process is opened, and the source goes back with its window unset for
      // the caller to check.
      if (top.window)
        top.process = desktop.OpenProcess(access, desktop.WindowProcessId(top.window));
      return top;
    }
    case CharParamsFrom::MainWork:
      return mainWork;
    case CharParamsFrom::Script:
      break;
  }
  return script;
}

}  // namespace kestrix

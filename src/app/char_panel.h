#pragma once
// What the character panel shows, Qt-free: the value lines of the status block in both
// layouts, the skills in tenths, the second column of last objects, the drink countdown
// and the client's title rebuilt from the ticked items. The panel reads the client
// through these each tick and only puts the texts on its widgets.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/client_reads.h"

namespace kestrix {

// The value memo: six lines (seven with the second layout), or six times "error".
std::vector<std::string> ValueLines(const std::optional<client::StatusBlock>& status,
                                    const std::optional<client::WeightWords>& weight);

// A skill value in tenths: "." before the last digit, "0" in front of a leading ".".
std::string TenthsText(int32_t value);

struct SkillRow {
  int number = 0;
  std::string name;
  std::string value;  // in tenths, "error" when unreadable
};
// The 58 rows from the 230 bytes read at the skills address (nothing: unreadable). Kinds
// 4 and above name skill 15 by its second name; kind 5 keeps skills 1 to 57 112 bytes on.
std::vector<SkillRow> SkillRows(const std::optional<std::string>& bytes, int kind, bool byName);
inline constexpr size_t kSkillBytes = client::kSkillTableBytes;

// The second column, one line a value: x, y, z, direction, last object id and type, last
// target id, x, y, z and kind, last lifted id, last skill, last spell, last static type.
struct LastValues {
  std::optional<client::Coordinates> at;
  std::optional<uint32_t> direction, objectId, objectType, targetId;
  std::optional<int32_t> targetX, targetY, targetZ;
  std::optional<uint32_t> targetKind, liftedId, skill, spell, staticType;
};
std::vector<std::string> SecondColumn(const LastValues& values, uint32_t firstSpell, bool hex);

// The drink countdown, in ticks of the panel (two a second).
class DrinkTimer {
 public:
  // One tick with the last message: a message of an emptied bottle starts the countdown
  // at twice the delay (seconds) unless one runs. While it runs the message given back
  // begins with a lower-case "y", so it does not start it again. The message as the
  // client should now hold it.
  std::string Tick(const std::string& message, int delaySeconds);
  int Remaining() const { return ticks_; }
  bool Running() const { return ticks_ > 0; }

 private:
  int ticks_ = 0;
};
bool IsEmptyBottleMessage(const std::string& message);

// The items of the client's title, in their order.
struct TitleItems {
  bool hits = false, mana = false, stam = false, armor = false, weight = false, gold = false,
       coords = false, drink = false;
  bool Any() const { return hits || mana || stam || armor || weight || gold || coords || drink; }
};
// The title up to its first ")" (or its first "   -   "), "   -" and each ticked item;
// values are the lines of ValueLines (hits, mana, stamina, gold, weight, armor).
std::string RebuildTitle(const std::string& title, const TitleItems& items,
                         const std::vector<std::string>& valueLines,
                         const std::optional<client::Coordinates>& at, int drinkTicks);

}  // namespace kestrix

namespace kestrix {

// Everything one refresh of the panel shows, read from one process.
struct CharPanelView {
  std::string name;  // "error" when the status block cannot be read
  std::vector<std::string> valueLines;
  std::string lastMessage;
  std::vector<std::string> secondColumn;
  std::vector<SkillRow> skills;  // empty unless asked for
  std::optional<client::Coordinates> at;
};

struct CharPanelRequest {
  int version = 0;
  bool skills = false;  // the "Skills" button is down
  bool skillsByName = false;
  bool hex = false;  // miShowHex
};

// One refresh from the memory of the chosen window's process.
CharPanelView ReadCharPanel(client::MemorySource& memory, const CharPanelRequest& request);

}  // namespace kestrix

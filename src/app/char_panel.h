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
#include "platform/desktop.h"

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
// 4 and above name skill 15 by its second name; kind 5 keeps skills 1 to 57 further on.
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
// The settings keep the ticked items as bits: 1 coordinates, 2 armor, 4 weight, 8 gold,
// 16 stamina, 32 mana, 64 hits, 128 drink timer.
TitleItems TitleItemsFromBits(int bits);
int TitleItemBits(const TitleItems& items);

// The panels of the character window that a layout shows.
struct CharPanelParts {
  bool values = false, lastObjects = false, variables = false, drink = false;
  bool operator==(const CharPanelParts&) const = default;
};
// The seven layouts, each one bit of the settings' form type; the bits in the order of
// the layout buttons 1, 2, 3, 4, 5, 7, 8.
inline constexpr std::array<int, 7> kCharPanelForms = {16, 8, 4, 2, 1, 32, 64};
// Nothing for a form type that is not exactly one of them.
std::optional<CharPanelParts> PartsOfForm(int formType);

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

// The window and process the panel reads, by the option group "Отображать параметры
// чара": 0 the shown script's work window, 1 the top client window (its process opened
// with the given rights for this read alone), 2 the main work window.
struct ClientSource {
  platform::Hwnd window = 0;
  platform::ProcessRef process;
};
enum class CharParamsFrom { Script = 0, TopClient = 1, MainWork = 2 };
ClientSource ChooseClientSource(platform::Desktop& desktop, int choice, const ClientSource& script,
                                const ClientSource& mainWork, uint32_t access);

// One refresh from the memory of the chosen window's process.
CharPanelView ReadCharPanel(client::MemorySource& memory, const CharPanelRequest& request);

}  // namespace kestrix

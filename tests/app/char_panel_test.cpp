// What the character panel shows: the value lines of both layouts, skills in tenths, the
// second column, the drink countdown and the rebuilt client title.
#include "app/char_panel.h"

#include <gtest/gtest.h>

#include "inspect/memory/client_fixture.h"

namespace kestrix {
namespace {

using Lines = std::vector<std::string>;

// The character of the client tests, without a name, in the layout asked for.
client::StatusBlock Character(bool second) {
  // Starts from the shared fixture, so the numbers expected below follow its values and change
  // with them.
  client::StatusBlock s = kestrix::testing::TestCharacter();
  s.name.clear();
  s.secondLayout = second;
  return s;
}

// The first layout gives six lines and the second eight. The weight words, when given, supply the
// weight line, here 130/400. Without a status block there are still six lines, each reading
// "error", so a caller can index them as in the first layout.
TEST(CharPanelTest, ValueLinesOfBothLayouts) {
  EXPECT_EQ(ValueLines(Character(false), std::nullopt),
            (Lines{"51/60", "54/55", "52/53", "70000", "130/270", "12"}));
  EXPECT_EQ(ValueLines(Character(true), client::WeightWords{130, 400}),
            (Lines{"51/61 - 60", "54/63 - 55", "52/62 - 53", "70000", "130/400", "21.22.23.24.25",
                   "11-15", "2/5     300"}));
  EXPECT_EQ(ValueLines(std::nullopt, std::nullopt), Lines(6, "error"));
}

TEST(CharPanelTest, SkillsInTenthsByNumberOrName) {
  // The last digit becomes the decimal, so 5 is "0.5". A negative value below one whole point has
  // no zero before the point: -5 is "-.5".
  const std::pair<int32_t, const char*> tenths[] = {
      {500, "50.0"}, {1000, "100.0"}, {5, "0.5"}, {0, "0.0"}, {-5, "-.5"}};
  for (auto [value, text] : tenths) EXPECT_EQ(TenthsText(value), text) << value;

  std::string bytes(kSkillBytes, '\0');
  // Each skill takes two bytes, low byte first, at twice its number: 0x03E8 is 1000, shown as
  // 100.0. Kind 5 reads its values 112 bytes further on, where 0x64 is 100 and shows as 10.0.
  bytes[2 * 25] = static_cast<char>(0xE8), bytes[2 * 25 + 1] = 0x03;  // Magery 100.0
  bytes[2 * 25 + 112] = 0x64;                                         // kind 5: 10.0
  std::vector<SkillRow> rows = SkillRows(bytes, 6, false);
  ASSERT_EQ(rows.size(), 58u);
  EXPECT_EQ(rows[25].name, "Magery");
  EXPECT_EQ(rows[25].value, "100.0");
  EXPECT_EQ(rows[15].name, "Discordance");  // kind 4 on: the second name
  EXPECT_EQ(SkillRows(bytes, 3, false)[15].name, "Enticement");
  EXPECT_EQ(SkillRows(bytes, 5, false)[25].value, "10.0");
  // Sorting goes by name, so a row's index is no longer the skill number as it is in the unsorted
  // list.
  std::vector<SkillRow> sorted = SkillRows(bytes, 1, true);
  EXPECT_EQ(sorted.front().name, "Alchemy");
  EXPECT_EQ(sorted.back().name, "Wrestling");
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                             [](const SkillRow& a, const SkillRow& b) { return a.name < b.name; }));
  // Without the bytes the named rows still come back, with "error" in place of the value.
  EXPECT_EQ(SkillRows(std::nullopt, 1, false)[0].value, "error");
}

TEST(CharPanelTest, SecondColumnWithLettersKindsAndHex) {
  LastValues v;
  v.at = client::Coordinates{1500, 1600, -5};
  v.direction = 3, v.objectId = 0x40001234, v.objectType = 0x0EED, v.targetId = 0x80000001;
  v.targetX = 1400, v.targetY = 1401, v.targetZ = -20, v.targetKind = 2, v.liftedId = 7;
  v.skill = 25, v.spell = 5, v.staticType = 0xA234;
  // Ids are printed unsigned, so 0x80000001 is 2147483649 and not a negative number.
  EXPECT_EQ(SecondColumn(v, 1, false),
            (Lines{"1500", "1600", "-5", "3 (SE)", "1073746484", "3821", "2147483649", "1400",
                   "1401", "-20", "2 (Ground)", "7", "25 (Magery)", "5 (Magic Arrow)", "41524"}));
  Lines hex = SecondColumn(v, 1, true);
  // Hex puts one 0 before the digits and does not pad them: 0x40001234 has nine characters, 0xA234
  // five and 0x0EED four.
  EXPECT_EQ(hex[4], "040001234");
  EXPECT_EQ(hex[5], "0EED");
  EXPECT_EQ(hex[6], "080000001");
  EXPECT_EQ(hex[14], "0A234");
  // Each value lies outside its table: the skills run from 0 to 57, so 58 is the first without a
  // name. The number is still shown, while the missing object id turns just its own line into
  // "error".
  v.direction = 9, v.targetKind = 4, v.skill = 58, v.spell = 0, v.objectId.reset();
  Lines odd = SecondColumn(v, 1, false);
  EXPECT_EQ(odd[3], "9 (-)");
  EXPECT_EQ(odd[4], "error");
  EXPECT_EQ(odd[10], "4 (unknown)");
  EXPECT_EQ(odd[12], "58 (unknown)");
  EXPECT_EQ(odd[13], "0 (unknown)");  // below the first spell number
}

TEST(CharPanelTest, DrinkCountdown) {
  DrinkTimer timer;
  const std::string bottle = "You put the empty bottle in your pack.";
  EXPECT_EQ(timer.Tick("hello", 18), "hello");
  EXPECT_FALSE(timer.Running());
  EXPECT_EQ(timer.Tick(bottle, 18), bottle);
  // The count starts at twice the number passed in, 18 * 2 = 36, and the tick that starts it takes
  // nothing off.
  EXPECT_EQ(timer.Remaining(), 36);
  // While it runs the same message does not start it again.
  EXPECT_EQ(timer.Tick(bottle, 18), "you put the empty bottle in your pack.");
  EXPECT_EQ(timer.Remaining(), 35);
  // Every tick takes one off whatever the text is, so 35 more bring the count from 35 to 0 and the
  // timer stops.
  for (int i = 0; i < 35; ++i) timer.Tick("", 18);
  EXPECT_FALSE(timer.Running());
  EXPECT_EQ(timer.Tick("You put the empty bottless in your pack.", 5),
            "You put the empty bottless in your pack.");
  EXPECT_EQ(timer.Remaining(), 10);
}

TEST(CharPanelTest, TitleRebuiltFromTheTickedItems) {
  const Lines values = {"51/60", "54/55", "52/53", "70000", "130/270", "12"};
  TitleItems all;
  all.hits = all.mana = all.stam = all.armor = all.weight = all.gold = all.coords = all.drink =
      true;
  const client::Coordinates at{1500, 1600, 0};
  // Everything after the hyphen with three spaces on each side is replaced, while the
  // single-spaced one before the name stays. The items come in a fixed order that differs from the
  // order of the value lines, and the drink count is halved and rounded down: 35 gives 17.
  EXPECT_EQ(RebuildTitle("Ultima Online - Hero (Server)   -   h.1/1", all, values, at, 35),
            "Ultima Online - Hero (Server)   -   h.51/60   m.54/55   s.52/53     a.12   w.130/270"
            "   g.70000     1500  1600    17");
  TitleItems hits;
  hits.hits = true;
  EXPECT_EQ(RebuildTitle("Client   -   old", hits, values, at, 0), "Client   -   h.51/60");
  // A title without the separator gets one, so rebuilding the result again replaces the tail and
  // does not lengthen the title.
  EXPECT_EQ(RebuildTitle("Client", hits, values, at, 0), "Client   -   h.51/60");
}

TEST(CharPanelTest, TitleItemsAsTheSettingsBits) {
  // 64 hits and 128 drink timer: the two ends of the byte.
  const TitleItems items = TitleItemsFromBits(64 | 128 | 2);
  EXPECT_TRUE(items.hits && items.drink && items.armor);
  EXPECT_FALSE(items.mana || items.stam || items.weight || items.gold || items.coords);
  // Each of the eight bits is tried alone, then none, all and a mix, so two items sharing a bit or
  // a lost bit would show up.
  for (int bits : {0, 1, 2, 4, 8, 16, 32, 64, 128, 255, 0x55}) {
    EXPECT_EQ(TitleItemBits(TitleItemsFromBits(bits)), bits);
  }
}

TEST(CharPanelTest, EachFormTypeShowsItsPanels) {
  EXPECT_EQ(PartsOfForm(16), (CharPanelParts{true, true, true, true}));  // the default
  EXPECT_EQ(PartsOfForm(1), (CharPanelParts{true, false, false, false}));
  EXPECT_EQ(PartsOfForm(32), (CharPanelParts{false, true, false, false}));
  // Seven distinct layouts, one a bit; none chosen or two at once is no layout.
  for (size_t i = 0; i < kCharPanelForms.size(); ++i) {
    // Asserted so that the comparison below works on real layouts. Two unknown forms would both be
    // empty and equal.
    ASSERT_TRUE(PartsOfForm(kCharPanelForms[i])) << kCharPanelForms[i];
    for (size_t j = 0; j < i; ++j)
      EXPECT_NE(PartsOfForm(kCharPanelForms[i]), PartsOfForm(kCharPanelForms[j]));
  }
  for (int bad : {0, 3, 16 | 32, 128}) EXPECT_EQ(PartsOfForm(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace kestrix

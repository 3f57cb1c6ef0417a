// The key-name table and the keyboard-layout list that key typing switches through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/key_names.h"
#include "input/keyboard_layouts.h"
#include "input_harness.h"

namespace kestrix::testing {
namespace {

struct LookupCase {
  const char* name;
  int row;  // -1: not a key name
  // For VirtualKey rows this is the virtual-key code, so F12 is 0x7B. For Character rows it is the
  // character's code, with letters in upper case: "a" is found as 'A'.
  uint8_t value;
  KeyValueKind kind;
};

class KeyNameLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(KeyNameLookupTest, FindsTheFirstWholeNameIgnoringCase) {
  const LookupCase& c = GetParam();
  std::optional<KeyNameMatch> found = FindKeyName(c.name);
  if (c.row < 0) {
    // A miss case is fully checked by the empty result, so the value and kind given with row -1
    // are only fillers.
    EXPECT_FALSE(found);
    return;
  }
  // ASSERT rather than EXPECT: the checks below dereference the optional, so an unexpected miss
  // has to end the test here.
  ASSERT_TRUE(found);
  EXPECT_EQ(found->row, c.row);
  EXPECT_EQ(found->value, c.value);
  EXPECT_EQ(found->kind, c.kind);
}

constexpr auto V = KeyValueKind::VirtualKey;
constexpr auto C = KeyValueKind::Character;

INSTANTIATE_TEST_SUITE_P(
    Names, KeyNameLookupTest,
    ::testing::Values(LookupCase{"F1", 0, 0x70, V}, LookupCase{"f12", 11, 0x7B, V},
                      LookupCase{"up", 12, 0x26, V}, LookupCase{"SCROLLLOCK", 28, 0x91, V},
                      LookupCase{"a", 29, 'A', C}, LookupCase{"Z", 54, 'Z', C},
                      LookupCase{"0", 64, '0', C}, LookupCase{"num_/", 65, 0x6F, V},
                      LookupCase{"num_9", 83, 0x69, V}, LookupCase{"NumLock", 85, 0x90, V},
                      LookupCase{"`", 86, 0x60, C}, LookupCase{"}", 98, 0x7D, C},
                      // Two names for Escape and the space bar, each kind its own row.
                      LookupCase{"Escape", 16, 0x1B, V}, LookupCase{"esc", 99, 0x1B, C},
                      LookupCase{"Spacebar", 70, 0x20, V}, LookupCase{"space", 100, 0x20, C},
                      LookupCase{"F", 34, 'F', C}, LookupCase{"F13", -1, 0, V},
                      LookupCase{"Spa", -1, 0, V}, LookupCase{"", -1, 0, V},
                      LookupCase{"num_", -1, 0, V}));

TEST(KeyNameTableTest, RowsAreInTheirFixedOrder) {
  // Asserted first because the lines below index rows 0 and 100, which need exactly this size.
  ASSERT_EQ(KeyNames.size(), 101u);
  EXPECT_EQ(KeyNames[0].name, "F1");
  EXPECT_EQ(KeyNames[100].name, "Space");
  // Every name finds its own row: no name repeats an earlier one.
  for (size_t row = 0; row < KeyNames.size(); ++row) {
    EXPECT_EQ(FindKeyName(KeyNames[row].name)->row, static_cast<int>(row)) << KeyNames[row].name;
  }
}

// Builds the harness scenario as JSON: the active layout plus one Preload registry value for each
// list item. The values are named from "1" in list order, so {"00000409", "00000419"} puts
// "00000419" under "2".
std::string Scenario(const std::string& active, const std::vector<std::string>& preload) {
  std::string registry;
  for (size_t i = 0; i < preload.size(); ++i) {
    if (!registry.empty()) registry += ",";
    // In the raw string both backslashes reach the JSON text, where the pair is the escape for a
    // single one.
    registry += R"({"key": "HKEY_CURRENT_USER\\Keyboard Layout\\Preload", "name": ")" +
                std::to_string(i + 1) + R"(", "value": ")" + preload[i] + "\"}";
  }
  return R"({"layout": ")" + active + R"(", "registry": [)" + registry + "]}";
}

struct SecondLayoutCase {
  std::vector<std::string> preload;
  std::string second;
};

class SecondLayoutTest : public ::testing::TestWithParam<SecondLayoutCase> {};

// With 00000409 active, {407, 409} falls back to value "1" because value "2" is the US layout. A
// single entry has no value "2" and also yields value "1", and an empty list yields 00000409.
TEST_P(SecondLayoutTest, ValueTwoUnlessUsElseValueOne) {
  InputHarness h(Scenario("00000409", GetParam().preload));
  EXPECT_EQ(ChooseSecondLayout(h.desktop()), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Preload, SecondLayoutTest,
                         ::testing::Values(SecondLayoutCase{{"00000409", "00000419"}, "00000419"},
                                           SecondLayoutCase{{"00000407", "00000409"}, "00000407"},
                                           SecondLayoutCase{{"00000422"}, "00000422"},
                                           SecondLayoutCase{{}, "00000409"}));

// The list is 409, 419, 422 and the start is 419. Forward gives 422, forward again wraps to 409,
// and backward from there wraps to 422.
TEST(LayoutListTest, SwitchesThroughTheUsersLayoutsFromTheActiveOne) {
  InputHarness h(Scenario("00000419", {"00000409", "00000419", "00000422"}));
  EXPECT_TRUE(SwitchLayout(h.desktop(), true));
  EXPECT_EQ(h.desktop().ActiveLayout(), "00000422");
  EXPECT_TRUE(SwitchLayout(h.desktop(), true));
  EXPECT_EQ(h.desktop().ActiveLayout(), "00000409");
  EXPECT_TRUE(SwitchLayout(h.desktop(), false));
  EXPECT_EQ(h.desktop().ActiveLayout(), "00000422");
}

TEST(LayoutListTest, ActiveLayoutOutsideTheListComesFirst) {
  InputHarness h(Scenario("00000407", {"00000409"}));
  EXPECT_EQ(InstalledLayouts(h.desktop()), (std::vector<std::string>{"00000407", "00000409"}));
  InputHarness alone(Scenario("00000409", {}));
  // With no preload values there is nothing but the active layout to choose from, so the switch
  // reports false and no layout change is recorded.
  EXPECT_FALSE(SwitchLayout(alone.desktop(), true));
  EXPECT_TRUE(alone.Layouts().empty());
}

}  // namespace
}  // namespace kestrix::testing

// The script tabs without their drawing: numbers, the selection, adding, removing and
// renumbering.
#include "app/tab_strip.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

TEST(NextTabNumberTest, FollowsTheLastTabSkipsTheProcedureFileAndNeverReusesANumber) {
  struct Case {
    std::vector<int> tabs;
    std::optional<int> next;
  } cases[] = {
      {{0, 1, 2}, 3},    {{0, 99}, 1},    {{99}, 0},      {{0, 98}, std::nullopt},
      {{}, 0},           {{0, 5, 99}, 6}, {{1, 2, 0}, 3},  // 0 renumbered: 1 is in use
      {{0, 7, 3, 4}, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextTabNumber(c.tabs), c.next) << ::testing::PrintToString(c.tabs);
  }
}

TEST(TabStripTest, AddingTakesFreeScriptNumbersAndTheProcedureTabOnce) {
  TabStrip strip;
  EXPECT_EQ(strip.Numbers(), std::vector<int>{0});
  EXPECT_EQ(strip.SelectedNumber(), 0);
  for (int refused : {0, -1, 99, 100}) EXPECT_FALSE(strip.Add(refused)) << refused;
  EXPECT_TRUE(strip.Add(5));
  EXPECT_EQ(strip.AddProcedureTab(), 2);
  EXPECT_EQ(strip.AddProcedureTab(), 2) << "one procedure tab";
  EXPECT_EQ(strip.NextNumber(), 6);
  EXPECT_EQ(strip.Numbers(), (std::vector<int>{0, 5, 99}));
  EXPECT_EQ(strip.Selected(), 0) << "the window selects a new tab once it has made it";
  EXPECT_EQ(strip.NumberAt(3), -1);
  EXPECT_EQ(strip.IndexOf(7), -1);
}

// Each case starts from tabs 0, 1, 2, 3 with one selected and removes one tab.
TEST(TabStripTest, RemovingKeepsTheSelectedTabOrSelectsTheLeftNeighbour) {
  struct Case {
    int selected, removed;
    std::vector<int> left;
    int selectedNumber;
  } cases[] = {
      {2, 2, {0, 1, 3}, 1},  // the selected tab: its left neighbour
      {0, 0, {1, 2, 3}, 1},  // the selected first tab: the second
      {3, 1, {0, 2, 3}, 3},  // another tab before the selected one
      {1, 3, {0, 1, 2}, 1},  // another tab after it
  };
  for (const Case& c : cases) {
    TabStrip strip;
    for (int n : {1, 2, 3}) strip.Add(n);
    strip.Select(c.selected);
    if (c.removed == c.selected) strip.Select(strip.SelectionBeforeRemoving(c.removed));
    ASSERT_TRUE(strip.Remove(c.removed));
    EXPECT_EQ(strip.Numbers(), c.left) << c.removed;
    EXPECT_EQ(strip.SelectedNumber(), c.selectedNumber) << c.removed;
  }
  TabStrip one;
  EXPECT_FALSE(one.Remove(0)) << "the last tab stays";
  EXPECT_EQ(one.Count(), 1);
}

TEST(TabStripTest, RenumberingTakesAFreeScriptNumber) {
  TabStrip strip;
  strip.Add(1);
  strip.AddProcedureTab();
  for (int refused : {1, 0, 99, -1, 100}) EXPECT_FALSE(strip.Renumber(0, refused)) << refused;
  EXPECT_FALSE(strip.Renumber(5, 7)) << "no tab there";
  EXPECT_TRUE(strip.Renumber(0, 7));
  EXPECT_EQ(strip.Numbers(), (std::vector<int>{7, 1, 99}));
  EXPECT_EQ(strip.NextNumber(), 2);
}

}  // namespace
}  // namespace kestrix

// The editor's text rules without a window: template insertion, the hint search and the
// block formatting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_templates.h"
#include "app/script_format.h"
#include "base/cp1251.h"

namespace kestrix {
namespace {

TEST(CommandTemplates, ACaptionInsertsItsTextBeforeTheGroups) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"set <имя> <знач.>  [<зн.оп.> <знач.>]", "set "},
      {"Random (<number>)", "random ()"},
      {"right", "right"},
      {"wait <число>", "wait "},
      {"init_arr %arr [(startRow [colCount [startCol]])] set of values",
       "init_arr %arr  set of values"},
      {"EasyUO*n $var", "easyuo*n $var"},
      {"a <b <c> d> e", "a  e"},
      {"open <never closed", "open "},
  };
  for (const auto& [caption, inserted] : cases) {
    EXPECT_EQ(TemplateInsertion(caption), inserted) << caption;
  }
}

TEST(CommandTemplates, TheMenuHoldsItsSubmenusAndTemplates) {
  const std::vector<TemplateEntry>& menu = CommandTemplates();
  ASSERT_FALSE(menu.empty());
  EXPECT_EQ(menu.front().caption, "Ultima Online");
  EXPECT_EQ(menu.back().caption, "end_script");
  auto plugins = std::find_if(menu.begin(), menu.end(),
                              [](const TemplateEntry& e) { return e.caption == "Plugins"; });
  ASSERT_NE(plugins, menu.end());
  EXPECT_TRUE(plugins->submenu);
  EXPECT_TRUE(plugins->items.empty());
  EXPECT_EQ((plugins + 1)->items.size(), 3u) << "Plugins_ holds the three plug-in commands";
}

TEST(CommandTemplates, AHintIsTheFirstCaptionWithTheWordBetweenBlanks) {
  const auto& menu = CommandTemplates();
  const TemplateEntry* left = FindHintTemplate(menu, "left");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->caption, "left <x> <y> [abs | handle] [~^rlm]");
  EXPECT_EQ(FindHintTemplate(menu, "right"), nullptr) << "the bare caption has no blank after";
  const TemplateEntry* set = FindHintTemplate(menu, "set");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->caption, "set <имя> <знач.>  [<зн.оп.> <знач.>]") << "the first in the menu";
  EXPECT_EQ(FindHintTemplate(menu, ""), nullptr);
}

struct FormatCase {
  const char* name;
  std::vector<std::string> lines;
  LineRange range;
  int indent;
  std::vector<std::string> expected;
  std::vector<int> suspicious;
};

TEST(ScriptFormat, LinesAreIndentedByTheirOpeningAndClosingWords) {
  const std::vector<FormatCase> cases = {
      {"the if/else example",
       {"if a = 1", "left 10 10", "else", "right 10 10", "end_if"},
       {0, 4},
       0,
       {"if a = 1", "    left 10 10", "else", "    right 10 10", "end_if"},
       {}},
      {"a selection starting two blanks in, at end_if",
       {"  end_if", "a", "\tfor i 1 2", "b", "end_for"},
       {0, 4},
       2,
       {"end_if", "a", "for i 1 2", "  b", "end_for"},
       {}},
      {"end_if at indent 0 on line 1",
       {"left", "END_IF", "right"},
       {0, 2},
       0,
       {"left", "END_IF", "right"},
       {1}},
      {"blank lines stay, repeat and switch change nothing",
       {"while a", "  ", "repeat 2", "switch x", "end_while"},
       {0, 4},
       0,
       {"while a", "  ", "    repeat 2", "    switch x", "end_while"},
       {}},
      {"only the range", {"if a", "b", "c"}, {1, 1}, 0, {"if a", "b", "c"}, {}},
  };
  for (const FormatCase& c : cases) {
    std::vector<std::string> lines = c.lines;
    EXPECT_EQ(FormatLines(lines, c.range, c.indent, 4), c.suspicious) << c.name;
    EXPECT_EQ(lines, c.expected) << c.name;
  }
  std::vector<std::string> none;
  EXPECT_TRUE(FormatLines(none, {0, -1}, 0, 4).empty());
}

TEST(ScriptFormat, RemovingKeepsBlankOnlyLinesAndTheRangeEdges) {
  std::vector<std::string> lines = {"  a", "\t \t", " \tb", "    c"};
  RemoveFormatting(lines, {0, 2});
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "\t \t", "b", "    c"}));
  EXPECT_EQ(Cp1251ToUtf8(SuspiciousIndentMessage(7)),
            "Подозрительный отступ в строке 7.\rГде-то лишний \"end\".");
}

}  // namespace
}  // namespace kestrix

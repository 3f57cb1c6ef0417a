// Preparing a line: comments, blanks, block comments; the command table.
#include <gtest/gtest.h>

#include <set>

#include "engine/command_table.h"
#include "engine/scanning.h"

namespace kestrix {
namespace {

TEST(ScanningTest, LineCommentsAndTrailingBlanks) {
  struct Case {
    const char* line;
    const char* scanned;
  };
  // A // starts a comment when the number of quotes before it is even. In the fourth case the
  // first // follows one quote and stays, the second follows two and is cut. In a///b the cut is
  // at the first pair.
  const Case cases[] = {
      {"left 100, 200 // first slot", "left 100, 200"},
      {"// only a comment", ""},
      {"msg \"http://host\" done", "msg \"http://host\" done"},
      {"msg \"a//b\" // note", "msg \"a//b\""},
      {"msg \"open // quote", "msg \"open // quote"},  // odd quotes: inside a text
      {"msg \"a\" \"b // c\" // d", "msg \"a\" \"b // c\""},
      {"set #a 1 \t  ", "set #a 1"},
      {"   \t", ""},
      {"a///b", "a"},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    // The cut comes first because it leaves the blanks that stood before the comment, which the
    // trim then removes.
    CutLineComment(line);
    TrimTrailingBlanks(line);
    EXPECT_EQ(line, c.scanned) << c.line;
  }
}

TEST(ScanningTest, BlockCommentOpeningAndClosing) {
  EXPECT_TRUE(OpensBlockComment("(*"));
  EXPECT_TRUE(OpensBlockComment(" \t(* note *)"));
  EXPECT_FALSE(OpensBlockComment("say (* not at the start"));
  EXPECT_FALSE(OpensBlockComment("( * spaced"));

  const std::vector<std::string> lines = {"(*", "a", " *) after blanks", "(*", "b *)", "*)"};
  EXPECT_EQ(FindBlockCommentEnd(lines, 0), 2);
  EXPECT_EQ(FindBlockCommentEnd(lines, 3), -1) << "the first closer has text before it";
  EXPECT_EQ(FindBlockCommentEnd(lines, 5), -1) << "nothing after the last line";
}

TEST(CommandTableTest, StoredOrder) {
  struct Case {
    const char* word;
    int index;
  };
  // Handlers are stored by these indexes, so an inserted or moved word would shift the ones after
  // it.
  const Case cases[] = {{"continue", 0},  {"wait", 15},       {"msg", 16},
                        {"end_script", 32}, {":", 47},        {"post", 64},
                        {"switch", 114},  {"pluginunload", 123}};
  for (const Case& c : cases) EXPECT_EQ(CommandIndex(c.word), c.index) << c.word;
  // Entry 113 holds an empty word, but a lookup of an empty word still fails instead of finding
  // it.
  EXPECT_EQ(kCommandWords[113], "");
  EXPECT_EQ(CommandIndex(""), -1);
  EXPECT_EQ(CommandIndex("abc"), -1);
  EXPECT_EQ(CommandIndex("LEFT"), -1) << "callers lower-case the word first";
  std::set<std::string_view> unique(kCommandWords.begin(), kCommandWords.end());
  EXPECT_EQ(unique.size(), kCommandWords.size()) << "every word appears once";
}

TEST(CommandTableTest, EntriesThatRunAsUnknown) {
  for (const char* word : {":", "post", "post_up", "post_down"}) {
    EXPECT_TRUE(RunsAsUnknown(CommandIndex(word))) << word;
  }
  // Both a failed lookup and the empty entry count as unknown, so callers can pass the result of
  // CommandIndex without checking it first.
  EXPECT_TRUE(RunsAsUnknown(-1));
  EXPECT_TRUE(RunsAsUnknown(113));
  EXPECT_FALSE(RunsAsUnknown(CommandIndex("msg")));
}

}  // namespace
}  // namespace kestrix

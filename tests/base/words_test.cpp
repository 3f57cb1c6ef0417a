/*
 * Checks how RawWord cuts a script line into words and reports where each one starts. Each table
 * row goes through Check, which converts line and expected text to code page 1251, so a letter
 * counts as one position. Starts count from 1, and a start of 0 with an empty text means there is
 * no such word.
 */
#include "base/words.h"

#include <gtest/gtest.h>

#include "base/cp1251.h"

namespace kestrix {
namespace {

struct Case {
  const char* line;  // UTF-8, converted to code page 1251 for the call
  int n;
  const char* text;
  int start;
};

// A failure is reported at a line in this helper, so the message carries the script line and the
// word number to tell the rows apart.
void Check(const Case& c) {
  Word w = RawWord(Utf8ToCp1251(c.line), c.n);
  EXPECT_EQ(w.text, Utf8ToCp1251(c.text)) << "line '" << c.line << "' word " << c.n;
  EXPECT_EQ(w.start, c.start) << "line '" << c.line << "' word " << c.n;
}

TEST(RawWord, SeparatorsSplitWords) {
  // Brackets, commas and control characters separate words, but parentheses, + and the dot belong
  // to them. A run of separators counts as one, so "50" is word 2 although a blank and a bracket
  // precede it. In the "мир" row the start is 12, where UTF-8 bytes would give 18.
  const Case cases[] = {
      {"set %arr [50 1] 544", 0, "set", 1},
      {"set %arr [50 1] 544", 1, "%arr", 5},
      {"set %arr [50 1] 544", 2, "50", 11},
      {"set %arr [50 1] 544", 3, "1", 14},
      {"set %arr [50 1] 544", 4, "544", 17},
      {"set %arr [50 1] 544", 5, "", 0},
      {"left 10,20", 2, "20", 9},
      {"a;b&c|d`e'f", 5, "f", 11},
      {"\t  left\t1", 0, "left", 4},
      {"x\x01y", 1, "y", 3},
      {"msg a№b", 2, "b", 7},  // № is no word character
      {"msg привет мир", 2, "мир", 12},
      {"set #a+1 $b.2 (x)", 1, "#a+1", 5},
      {"set #a+1 $b.2 (x)", 3, "(x)", 15},
      {"", 0, "", 0},
      {" ,;[] ", 0, "", 0},
      {"end_script   ", 1, "", 0},
  };
  for (const auto& c : cases) Check(c);
}

TEST(RawWord, DoubleQuotesKeepSeparatorsInsideAWord) {
  // The quotes stay in the returned text, and a quoted part may begin or end in the middle of a
  // word, as in ab"c d"e.
  const Case cases[] = {
      {"msg \"a b\" c", 1, "\"a b\"", 5},
      {"msg \"a b\" c", 2, "c", 11},
      {"msg \"a, [b]\"", 1, "\"a, [b]\"", 5},
      {"say ab\"c d\"e f", 1, "ab\"c d\"e", 5},
      {"say ab\"c d\"e f", 2, "f", 14},
      // a lone quote has no partner: it stays in its word but opens nothing
      {"msg \"a b", 1, "\"a", 5},
      {"msg \"a b", 2, "b", 8},
      // the partner is looked for from the end of the line, so the third quote is alone
      {"x \"a b\" \"c d", 1, "\"a b\"", 3},
      {"x \"a b\" \"c d", 2, "\"c", 9},
      {"x \"a b\" \"c d", 3, "d", 12},
      {"msg \"\" x", 1, "\"\"", 5},
      {"msg \"\" x", 2, "x", 8},
  };
  for (const auto& c : cases) Check(c);
}

TEST(RawWord, CommandWordIsLowerCased) {
  const Case cases[] = {
      {"SET #A 5", 0, "set", 1}, {"SET #A 5", 1, "#A", 5},       {"ПРИВЕТ Ёж", 0, "привет", 1},
      {"ПРИВЕТ Ёж", 1, "Ёж", 8}, {"  :LABEL1", 0, ":label1", 3},
  };
  for (const auto& c : cases) Check(c);
}

TEST(RawWord, NegativeIndexReturnsTheRestOfTheLine) {
  // Index -n starts at word n and runs to the end of the line, keeping its inner and trailing
  // separators. The separators before word n are dropped, so -2 begins at the 5 of "50" and not at
  // the bracket.
  const Case cases[] = {
      {"set %arr [50 1] 544", -1, "%arr [50 1] 544", 5},
      {"set %arr [50 1] 544", -2, "50 1] 544", 11},
      {"set %arr [50 1] 544", -4, "544", 17},
      {"set %arr [50 1] 544", -5, "", 0},
      {"msg  Hello,  World;  ", -1, "Hello,  World;  ", 6},
      {"a   b c", -2, "c", 7},
      {"msg \"a b\" c", -1, "\"a b\" c", 5},
      {"MSG Text", -1, "Text", 5},  // only word 0 is lower-cased
      {"msg", -1, "", 0},
      {"msg   ", -1, "", 0},
  };
  for (const auto& c : cases) Check(c);
}

}  // namespace
}  // namespace kestrix

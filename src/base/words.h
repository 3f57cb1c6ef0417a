#pragma once
// Splitting a script line into words without any substitution. Words are runs of word
// characters (see cp1251.h); double quotes keep separators inside a word.
#include <string>
#include <string_view>

namespace kestrix {

struct Word {
  std::string text;
  int start = 0;  // position of the word's first character, counted from 1; 0: no word
};

// n = 0: word 0 (the command word) lower-cased; n > 0: word n as written; n < 0: the text
// from word -n to the end of the line, separators included. A missing word gives "" and
// start 0.
Word RawWord(std::string_view line, int n);

// The same word as a view into `line`, without copying and without lower-casing word 0;
// valid while `line` is.
struct WordView {
  std::string_view text;
  int start = 0;
};
WordView RawWordView(std::string_view line, int n);

// How many words follow word 0.
int WordCount(std::string_view line);

}  // namespace kestrix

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

}  // namespace kestrix

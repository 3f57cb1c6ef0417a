#include "base/words.h"

#include <array>
#include <cstdint>

#include "base/cp1251.h"

namespace kestrix {
namespace {

// Characters that always stay inside a word: the word characters, the double quote and
// "{" (which opens a key name such as {F1} even where it follows a separator).
std::array<bool, 256> BuildWordTable() {
  std::array<bool, 256> t{};
  for (unsigned c = 0; c < 256; ++c) t[c] = IsWordChar(static_cast<unsigned char>(c));
  t['"'] = t['{'] = true;
  return t;
}

}  // namespace

// One pass over the line with no copy until the wanted word is known. A rest-of-line
// request (n < 0) keeps every character once its first word has begun.
Word RawWord(std::string_view line, int n) {
  // A local static, so that code running during static initialisation may split lines.
  static const std::array<bool, 256> kInWord = BuildWordTable();
  const size_t lastQuote = line.rfind('"');
  const bool restOfLine = n < 0;
  const int64_t target = restOfLine ? -int64_t{n} : n;  // no overflow for the smallest n
  int64_t counter = 0;
  bool inQuotes = false;
  size_t start = 0;
  size_t length = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == '"') {
      // A quote opens a quoted part only when a partner follows somewhere later (the line
      // holds a quote here, so lastQuote is a real position).
      inQuotes = inQuotes ? false : lastQuote > i;
    }
    if (kInWord[c] || inQuotes || (restOfLine && counter == target && length > 0)) {
      if (length == 0) start = i;
      ++length;
      continue;
    }
    if (length == 0) continue;
    if (counter == n) break;
    // The word is dropped; the quote flag needs no reset, since inside quotes every
    // character belongs to the word and so a word never ends there.
    length = 0;
    ++counter;
  }
  Word word;
  if (length == 0 || counter != target) return word;
  word.text.assign(line.substr(start, length));
  word.start = static_cast<int>(start) + 1;
  if (n == 0) {
    for (char& ch : word.text) ch = LowerChar1251(ch);
  }
  return word;
}

}  // namespace kestrix

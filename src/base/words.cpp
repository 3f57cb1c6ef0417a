#include "base/words.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/cp1251.h"
#include "base/per_thread.h"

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

namespace {

// Where each word of a line starts and how long it is. A rest-of-line request for word
// k is the text from word k's start to the end: up to that word the walk is the same.
struct Split {
  std::string line;
  std::vector<std::pair<uint32_t, uint32_t>> words;
};

void SplitLine(std::string_view line, Split& split) {
  static const std::array<bool, 256> kInWord = BuildWordTable();
  split.line.assign(line);
  split.words.clear();
  const size_t lastQuote = line.rfind('"');
  bool inQuotes = false;
  size_t start = 0, length = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == '"') {
      // A quote opens a quoted part only when a partner follows somewhere later.
      inQuotes = inQuotes ? false : (lastQuote != std::string_view::npos && lastQuote > i);
    }
    if (kInWord[c] || inQuotes) {
      if (length == 0) start = i;
      ++length;
      continue;
    }
    // A word ends here; inside quotes every character belongs to the word, so the quote
    // flag is always clear at this point.
    if (length > 0) split.words.emplace_back(start, length);
    length = 0;
  }
  if (length > 0) split.words.emplace_back(start, length);
}

// Commands ask for several words of the same line, one after another; the splits of the
// last few lines are kept per thread so each line is walked once.
const Split& SplitOf(std::string_view line) {
  constexpr size_t kKept = 12;
  struct Kept {
    std::array<Split, kKept> splits;
    size_t next = 0;
  };
  static PerThread<Kept> perThread;
  Kept& kept = perThread.Get();
  for (const Split& split : kept.splits) {
    if (split.line.size() == line.size() && split.line == line) return split;
  }
  Split& split = kept.splits[kept.next];
  kept.next = (kept.next + 1) % kKept;
  SplitLine(line, split);
  return split;
}

}  // namespace

WordView RawWordView(std::string_view line, int n) {
  const Split& split = SplitOf(line);
  const size_t target = static_cast<size_t>(n < 0 ? -static_cast<int64_t>(n) : n);
  if (target >= split.words.size()) return {};
  auto [start, length] = split.words[target];
  return {n < 0 ? line.substr(start) : line.substr(start, length), static_cast<int>(start) + 1};
}

Word RawWord(std::string_view line, int n) {
  WordView view = RawWordView(line, n);
  Word word{std::string(view.text), view.start};
  if (n == 0) {
    for (char& ch : word.text) ch = LowerChar1251(ch);
  }
  return word;
}

int WordCount(std::string_view line) {
  const size_t words = SplitOf(line).words.size();
  return words == 0 ? 0 : static_cast<int>(words) - 1;
}

}  // namespace kestrix

/*
 * Reduces each script line to a block kind and gathers the labels in line order, duplicates
 * included, so that blocks[i] describes lines[i].
 */
#include "engine/script_index.h"

#include <string_view>
#include <utility>

#include "base/words.h"

namespace kestrix {

namespace {

// The match is exact and case-sensitive; a word outside the table, or an empty one, gives Other.
Block BlockOf(std::string_view word) {
  static constexpr std::pair<std::string_view, Block> kWords[] = {
      {"if", Block::If},
      {"if_not", Block::If},
      {"else", Block::Else},
      {"end_if", Block::EndIf},
      {"while", Block::While},
      {"while_not", Block::While},
      {"end_while", Block::EndWhile},
      {"for", Block::For},
      {"end_for", Block::EndFor},
      {"repeat", Block::Repeat},
      {"end_repeat", Block::EndRepeat},
      {"switch", Block::Switch},
      {"case", Block::Case},
      {"end_switch", Block::EndSwitch},
  };
  for (const auto& [text, block] : kWords) {
    if (text == word) return block;
  }
  return Block::Other;
}

}  // namespace

void BuildIndex(const std::vector<std::string>& lines, ScriptIndex& index) {
  // Results of an earlier build are dropped first, so the same index can be filled again.
  index.blocks.assign(lines.size(), Block::Other);
  index.labels.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string word = RawWord(lines[i], 0).text;
    index.blocks[i] = BlockOf(word);
    // A label line keeps Block::Other, as no word in the table begins with a colon.
    if (!word.empty() && word[0] == ':') index.labels.push_back({static_cast<int>(i), word});
  }
}

}  // namespace kestrix

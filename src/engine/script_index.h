#pragma once
// The script as the block scans see it: word 0 of every line as written (comments not
// removed, block comments not skipped), reduced to the words that open or close blocks,
// and the labels with their lines.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrix {

enum class Block : uint8_t {
  Other,
  If,  // if and if_not
  Else,
  EndIf,
  While,  // while and while_not
  EndWhile,
  For,
  EndFor,
  Repeat,
  EndRepeat,
  Switch,
  Case,
  EndSwitch,
};

struct Label {
  int line;
  std::string word;  // word 0 of the line, lower-cased, colon included
};

struct ScriptIndex {
  // Held so that the address of the lines cannot be reused by another text while this
  // index describes them.
  std::shared_ptr<const std::vector<std::string>> lines;
  std::vector<Block> blocks;
  std::vector<Label> labels;
};

// Fills index from lines; index.lines is left to the caller.
void BuildIndex(const std::vector<std::string>& lines, ScriptIndex& index);

}  // namespace kestrix

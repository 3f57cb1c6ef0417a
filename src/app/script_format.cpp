/*
 * Re-indents script text by its block words. FormatLines carries one running indent down the
 * range, lowering it at closing words and raising it after opening ones, while RemoveFormatting
 * strips what it added. Both change the caller's lines in place and cut the range to the lines
 * that exist.
 */
#include "app/script_format.h"

#include <algorithm>
#include <string_view>

namespace kestrix {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

char LowerLatin(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool OneOf(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

std::string FirstWord(std::string_view stripped) {
  std::string word(stripped.substr(0, stripped.find_first_of(" \t")));
  std::transform(word.begin(), word.end(), word.begin(), LowerLatin);
  return word;
}

// With no lines, last becomes -1 and the callers' loops do not run.
LineRange Clamp(const std::vector<std::string>& lines, LineRange range) {
  range.first = std::max(range.first, 0);
  range.last = std::min(range.last, static_cast<int>(lines.size()) - 1);
  return range;
}

}  // namespace

int LeadingBlanks(const std::string& line) {
  return static_cast<int>(std::find_if_not(line.begin(), line.end(), IsBlank) - line.begin());
}

std::vector<int> FormatLines(std::vector<std::string>& lines, LineRange range, int indent,
                             int tabSize) {
  std::vector<int> suspicious;
  range = Clamp(lines, range);
  for (int i = range.first; i <= range.last; ++i) {
    std::string& line = lines[static_cast<size_t>(i)];
    const std::string stripped = line.substr(static_cast<size_t>(LeadingBlanks(line)));
    if (stripped.empty()) continue;
    const std::string word = FirstWord(stripped);
    // The indent drops before the line is written and rises after it, so "else" does both. With a
    // tab size of 2, "if" stands at 0, its body at 2, "else" at 0, the next body at 2 and "end_if"
    // at 0.
    if (OneOf(word, {"end_if", "end_while", "end_for", "end_proc", "else"})) {
      if (indent <= 0) {
        suspicious.push_back(i);
      } else {
        indent -= tabSize;
      }
    }
    // A negative indent would turn into a huge count in the cast, hence the floor of 0.
    line = std::string(static_cast<size_t>(std::max(indent, 0)), ' ') + stripped;
    if (OneOf(word, {"if", "if_not", "while", "while_not", "for", "proc", "else"})) {
      indent += tabSize;
    }
  }
  return suspicious;
}

void RemoveFormatting(std::vector<std::string>& lines, LineRange range) {
  range = Clamp(lines, range);
  for (int i = range.first; i <= range.last; ++i) {
    std::string& line = lines[static_cast<size_t>(i)];
    const size_t blanks = static_cast<size_t>(LeadingBlanks(line));
    if (blanks < line.size()) line.erase(0, blanks);
  }
}

std::string SuspiciousIndentMessage(int line) {
  // The built-in language's text, in 1251: "Suspicious indent in line N. An "end" too many."
  return "\xCF\xEE\xE4\xEE\xE7\xF0\xE8\xF2\xE5\xEB\xFC\xED\xFB\xE9 \xEE\xF2\xF1\xF2\xF3\xEF "
         "\xE2 \xF1\xF2\xF0\xEE\xEA\xE5 " +
         std::to_string(line) + ".\r\xC3\xE4\xE5-\xF2\xEE \xEB\xE8\xF8\xED\xE8\xE9 \"end\".";
}

}  // namespace kestrix

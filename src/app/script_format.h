#pragma once
// Block formatting of script lines: indenting by the opening and closing words, and
// removing the indentation again. Lines are 1251 text.
#include <string>
#include <vector>

namespace kestrix {

struct LineRange {
  int first = 0;
  int last = -1;  // inclusive
};

// Indents the lines of `range` starting at `indent` blanks, one tab size a level. Returns
// the 0-based numbers of the lines whose closing word met an indent of 0 or less; those
// keep the indent.
std::vector<int> FormatLines(std::vector<std::string>& lines, LineRange range, int indent,
                             int tabSize);

// The number of leading blanks and tabs of a line, each counting one.
int LeadingBlanks(const std::string& line);

// Removes the leading blanks and tabs of every line of `range` that is not blank-only.
void RemoveFormatting(std::vector<std::string>& lines, LineRange range);

// The message for a closing word at indent 0 or less on line `line`.
std::string SuspiciousIndentMessage(int line);

}  // namespace kestrix

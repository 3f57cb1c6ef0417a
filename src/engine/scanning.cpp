/*
 * Edits and tests script lines without keeping any state; both block comment markers count only
 * with nothing but blanks before them, and FindBlockCommentEnd applies that rule across lines.
 */
#include "engine/scanning.h"

#include <algorithm>

namespace kestrix {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool OnlyBlanksBefore(std::string_view line, size_t pos) {
  return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(pos), IsBlank);
}

}  // namespace

void CutLineComment(std::string& line) {
  size_t pos = line.find("//");
  while (pos != std::string::npos) {
    // Quotes are counted from the start of the line each time: in set $a "x//y" // z the first
    // "//" has one quote before it and stays, the second has two and is cut.
    auto quotes = std::count(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(pos), '"');
    if (quotes % 2 == 0) {
      line.erase(pos);
      return;
    }
    pos = line.find("//", pos + 2);
  }
}

void TrimTrailingBlanks(std::string& line) {
  size_t end = line.size();
  while (end > 0 && IsBlank(line[end - 1])) --end;
  line.erase(end);
}

bool OpensBlockComment(std::string_view line) {
  size_t pos = line.find("(*");
  return pos != std::string_view::npos && OnlyBlanksBefore(line, pos);
}

size_t BlockCommentCloser(std::string_view line) {
  size_t pos = line.find("*)");
  return pos != std::string_view::npos && OnlyBlanksBefore(line, pos) ? pos : std::string_view::npos;
}

int FindBlockCommentEnd(const std::vector<std::string>& lines, int open) {
  // The search starts below the opening line, so a "*)" on that line itself closes nothing.
  for (size_t i = static_cast<size_t>(open) + 1; i < lines.size(); ++i) {
    if (lines[i].find("*)") == std::string::npos) continue;
    return BlockCommentCloser(lines[i]) != std::string_view::npos ? static_cast<int>(i) : -1;
  }
  return -1;
}

}  // namespace kestrix

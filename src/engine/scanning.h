#pragma once
// Preparing one script line before its command runs: comments and trailing blanks.
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// Cuts the line before the first "//" that stands outside double quotes: a "//" with an
// odd number of quotes before it lies inside a quoted text and is kept.
void CutLineComment(std::string& line);

// Removes spaces and tabs at the end of the line.
void TrimTrailingBlanks(std::string& line);

// A line opens a block comment when "(*" occurs in it with only blanks before its first
// occurrence; "(*" after other text opens nothing.
bool OpensBlockComment(std::string_view line);

// The rule for a later line of an open block comment, shared by the runner's skipping and
// the editor's colouring: the position of its first "*)" when only blanks stand before it,
// which closes the comment; npos when the line holds no "*)" or the first one follows
// other text.
size_t BlockCommentCloser(std::string_view line);

// The line that closes the block comment opened at line `open`: the first later line
// that holds "*)", provided only blanks stand before it. -1 when no later line holds
// "*)", or the first that does has other text before it; the opening line is then run
// as an ordinary line.
int FindBlockCommentEnd(const std::vector<std::string>& lines, int open);

}  // namespace kestrix

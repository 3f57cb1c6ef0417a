/*
 * Splits a command line into words at spaces and tabs. The program name comes first and has
 * simpler rules than the arguments after it, where backslashes can escape quotes; both helpers
 * move a shared position forward to the end of their word.
 */
#include "base/command_line.h"

namespace kestrix {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

size_t SkipBlanks(std::string_view line, size_t pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  return pos;
}

// The first argument: no escapes at all.
std::string TakeProgram(std::string_view line, size_t& pos) {
  std::string program;
  // Reads line[pos] unchecked, so callers make sure a character is left.
  if (line[pos] == '"') {
    size_t end = line.find('"', pos + 1);
    // An unclosed quote takes the rest of the line.
    if (end == std::string_view::npos) end = line.size();
    program = line.substr(pos + 1, end - pos - 1);
    pos = end < line.size() ? end + 1 : end;
  }
  while (pos < line.size() && !IsBlank(line[pos])) program += line[pos++];
  return program;
}

// One further argument from pos; pos ends after it.
std::string TakeArgument(std::string_view line, size_t& pos) {
  std::string argument;
  bool quoted = false;
  while (pos < line.size() && (quoted || !IsBlank(line[pos]))) {
    char c = line[pos];
    if (c == '\\') {
      size_t count = 0;
      while (pos < line.size() && line[pos] == '\\') ++count, ++pos;
      bool beforeQuote = pos < line.size() && line[pos] == '"';
      // Backslashes are halved only before a quote: three give one backslash and a literal quote,
      // four give two and the quote then switches quoting. Elsewhere they all stay.
      argument.append(beforeQuote ? count / 2 : count, '\\');
      if (beforeQuote && count % 2 == 1) argument += line[pos++];
      continue;
    }
    if (c != '"') {
      argument += c;
      ++pos;
      continue;
    }
    ++pos;
    // A doubled quote inside quotes gives one quote and ends the quoting, so a following blank
    // ends the argument.
    if (quoted && pos < line.size() && line[pos] == '"') {
      argument += '"';
      ++pos;
      quoted = false;
    } else {
      quoted = !quoted;
    }
  }
  return argument;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  size_t pos = SkipBlanks(line, 0);
  if (pos >= line.size()) return words;
  words.push_back(TakeProgram(line, pos));
  for (pos = SkipBlanks(line, pos); pos < line.size(); pos = SkipBlanks(line, pos)) {
    words.push_back(TakeArgument(line, pos));
  }
  return words;
}

std::string ProgramOfCommandLine(std::string_view line) {
  size_t pos = SkipBlanks(line, 0);
  return pos < line.size() ? TakeProgram(line, pos) : std::string();
}

std::string FolderOfProgram(std::string_view program) {
  size_t cut = program.find_last_of("\\/:");
  // Keeps the separator: "C:\a\b.exe" gives "C:\a\", a bare name gives nothing.
  return cut == std::string_view::npos ? std::string() : std::string(program.substr(0, cut + 1));
}

}  // namespace kestrix

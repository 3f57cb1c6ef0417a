#pragma once
// Splitting a command line into a program and its arguments by the rules programs of the
// script's own desktop apply to their command lines, so that a line written for it starts
// the same program with the same arguments wherever it runs:
// - blanks and tabs outside double quotes separate arguments;
// - the program (the first argument) runs to the first blank, or, when it begins with a
//   double quote, to the next double quote; backslashes in it are plain characters;
// - in the other arguments a double quote switches quoting on and off; 2n backslashes
//   before a double quote become n backslashes (the quote still switches), 2n+1
//   backslashes before one become n backslashes and a literal quote; backslashes before
//   anything else stay as they are; inside quotes two double quotes in a row give one
//   literal quote and end the quoting.
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// Empty for a line of blanks only.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The program of a command line as SplitCommandLine reads it ("" when there is none).
std::string ProgramOfCommandLine(std::string_view line);

// The folder part of a program path: everything up to and including its last "\", "/"
// or ":"; "" for a bare file name.
std::string FolderOfProgram(std::string_view program);

}  // namespace kestrix

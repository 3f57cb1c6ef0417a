#pragma once
// Reading a script file into lines of code page 1251.
#include <optional>
#include <string>
#include <vector>

namespace kestrix {

// Lines end with CR LF, LF or CR; a line break at the end of the file adds no empty
// line. A file that starts with the UTF-8 byte-order mark, or that is valid UTF-8 and
// holds non-ASCII characters, is read as UTF-8 (1251 text with letters is practically
// never valid UTF-8); anything else is taken as code page 1251.
std::vector<std::string> SplitScriptText(const std::string& bytes);
std::string ScriptTextTo1251(const std::string& bytes);

// The file named by path (UTF-8); nothing when it cannot be read, error then holds the
// reason.
std::optional<std::vector<std::string>> ReadScriptFile(const std::string& path,
                                                       std::string& error);

}  // namespace kestrix

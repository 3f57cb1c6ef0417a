/*
 * Turns the raw bytes of a script file into lines of code page 1251. ReadScriptFile takes in the
 * whole file, has ScriptTextTo1251 settle one encoding for all of it, and only then splits the
 * result. The encoding test walks the text sequence by sequence and gives up at the first one that
 * is not UTF-8.
 */
#include "cli/script_source.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/cp1251.h"
#include "base/file_replace.h"

namespace kestrix {

namespace {

// Length of the UTF-8 sequence starting at s[i], 0 when it is not a valid one.
size_t Utf8SequenceLength(const std::string& s, size_t i) {
  unsigned char lead = static_cast<unsigned char>(s[i]);
  // Continuation bytes and the overlong leads 0xC0 and 0xC1 get 0. The bytes C4 E0, two Cyrillic
  // letters in 1251, ask for length 2 but fail in the loop, as E0 is no continuation byte.
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead >= 0xF5 || length == 0 || i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

bool LooksLikeUtf8Text(const std::string& s) {
  bool nonAscii = false;
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t length = Utf8SequenceLength(s, i);
    if (length == 0) return false;
    nonAscii = true;
    i += length;
  }
  // Pure ASCII gives false: it reads the same in both encodings and needs no conversion.
  return nonAscii;
}

}  // namespace

std::string ScriptTextTo1251(const std::string& bytes) {
  static const std::string kBom = "\xEF\xBB\xBF";
  if (bytes.compare(0, kBom.size(), kBom) == 0) return Utf8ToCp1251(bytes.substr(kBom.size()));
  return LooksLikeUtf8Text(bytes) ? Utf8ToCp1251(bytes) : bytes;
}

std::vector<std::string> SplitScriptText(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c != '\r' && c != '\n') {
      current += c;
      continue;
    }
    // CR LF counts as one break, so "a\r\n\nb" gives "a", "" and "b".
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    lines.push_back(std::move(current));
    current.clear();
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

std::optional<std::vector<std::string>> ReadScriptFile(const std::string& path,
                                                       std::string& error) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) {
    error = "read error";
    return std::nullopt;
  }
  return SplitScriptText(ScriptTextTo1251(content.str()));
}

}  // namespace kestrix

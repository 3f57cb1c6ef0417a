/*
 * Turns script names into paths and back, and reads, writes and backs up the files behind them.
 * Names are 1251 text, while paths are built from UTF-8, so each crossing converts. Names are
 * compared without regard to case and with one kind of separator, which keeps one file from
 * appearing under two names. A save calls BackUpScriptFile first and WriteScriptLines after it,
 * since the back-up moves the old file away.
 */
#include "app/ui/script_files.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/cp1251.h"
#include "base/file_paths.h"
#include "base/file_replace.h"

namespace kestrix::ui {

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

size_t NameStart(const std::string& name) {
  size_t at = name.find_last_of("\\/");
  return at == std::string::npos ? 0 : at + 1;
}

// CR LF, a lone CR and a lone LF each end a line: "a\r\n\r\nb" gives "a", "" and "b". A line end
// at the end of the text adds no empty line, so what WriteScriptLines writes reads back with the
// same number of lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.push_back(std::move(line));
    line.clear();
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

bool IsAbsoluteName(const std::string& name) {
  if (name.rfind("\\\\", 0) == 0 || (!name.empty() && name[0] == '/')) return true;
  return name.size() >= 2 && name[1] == ':';
}

fs::path ResolveScriptPath(const std::string& programFolder, const std::string& name) {
  std::string native = Cp1251ToUtf8(name);
  if (!IsAbsoluteName(name)) {
    // Replacing after the conversion is sound because in UTF-8 a backslash byte is never part of a
    // longer character.
    std::replace(native.begin(), native.end(), '\\', '/');
    return fs::path(programFolder) / native;
  }
  return fs::path(native);
}

std::string NativeScriptName(std::string name) {
  const char native = NativeSeparator();
  // Two leading backslashes name a network share there and are no folders here either.
  if (native == '/' && name.rfind("\\\\", 0) == 0) return name;
  std::replace(name.begin(), name.end(), native == '/' ? '\\' : '/', native);
  return name;
}

std::string RelativeScriptName(const std::string& programFolder, const std::string& given) {
  const std::string name = NativeScriptName(given);
  const std::string folder = NativeScriptName(Utf8ToCp1251(programFolder));
  // A name no longer than the folder cannot lie inside it; this also keeps the index
  // name[folder.size()] below in range.
  if (folder.empty() || name.size() <= folder.size()) return name;
  if (!EqualsNoCase1251(std::string_view(name).substr(0, folder.size()), folder)) return name;
  // A matching prefix must end at a folder boundary: with the folder "/kx", the name
  // "/kxold/a.txt" matches three characters but goes on with "o", so it stays whole.
  if (!IsSeparator(folder.back()) && !IsSeparator(name[folder.size()])) return name;
  size_t rest = folder.size() + (IsSeparator(folder.back()) ? 0 : 1);
  return name.substr(rest);
}

std::string NameWithoutFolder(const std::string& name) {
  return name.substr(NameStart(name));
}

std::string NameWithoutFolderAndExtension(const std::string& name) {
  std::string file = NameWithoutFolder(name);
  size_t point = file.rfind('.');
  return point == std::string::npos ? file : file.substr(0, point);
}

std::string LineDelayFromFileName(const std::string& name, const std::string& defaultDelay) {
  const std::string file = NameWithoutFolder(name);
  const size_t last = file.rfind('.');
  // A point at position 0 has nothing before it, and last - 1 would wrap round to search the whole
  // name.
  if (last == std::string::npos || last == 0) return defaultDelay;
  const size_t before = file.rfind('.', last - 1);
  if (before == std::string::npos) return defaultDelay;
  // For "fish.250.txt" the points are at 4 and 8, so the part starts at 5 and is 3 long: "250".
  const std::string part = file.substr(before + 1, last - before - 1);
  int64_t value = 0;
  const char* end = part.data() + part.size();
  auto [stop, error] = std::from_chars(part.data(), end, value);
  // The number has to fill the whole part, so "25x", an empty part and a value too large for 64
  // bits all give "100". Going through the number also drops leading zeros: "007" gives "7".
  if (part.empty() || error != std::errc() || stop != end) return "100";
  return std::to_string(value);
}

// An empty file gives an empty list, which differs from nothing, the sign of a failed read. Binary
// mode leaves the line ends for SplitLines to judge.
std::optional<std::vector<std::string>> ReadScriptLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  if (text.rfind("{\\rtf", 0) == 0) text = RtfToPlainText(text);
  return SplitLines(text);
}

bool WriteScriptLines(const fs::path& path, const std::vector<std::string>& lines,
                      std::error_code* error) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  std::error_code reason;
  const bool written = ReplaceFileAtomically(path, text, reason) == ReplaceOutcome::Written;
  if (error) *error = reason;
  return written;
}

// Does its best and reports nothing: if the move fails, the file stays in place and the save goes
// on to replace it.
void BackUpScriptFile(const fs::path& path, const std::tm& now) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return;
  const fs::path folder = path.parent_path() / "Backup";
  fs::create_directories(folder, error);
  char stamp[32];
  // tm counts years from 1900 and months from 0, so 5 March 2024, 14:07:09 turns "a.txt" into "a
  // 240305 140709.txt".
  std::snprintf(stamp, sizeof stamp, " %02d%02d%02d %02d%02d%02d", now.tm_year % 100,
                now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
  const fs::path target = folder / (path.stem().string() + stamp + path.extension().string());
  // A second save within the same second keeps the first back-up rather than replacing it.
  if (fs::exists(target, error)) return;
  fs::rename(path, target, error);
}

void AddRecentFile(std::vector<std::string>& recent, const std::string& programFolder,
                   const std::string& name) {
  const std::string relative = RelativeScriptName(programFolder, name);
  // Removing the old entry before inserting moves a reused name to the top in its new spelling,
  // and a full list then loses its oldest entry only for a name that is really new.
  std::erase_if(recent, [&](const std::string& item) { return EqualsNoCase1251(item, relative); });
  recent.insert(recent.begin(), relative);
  if (recent.size() > 10) recent.resize(10);
}

}  // namespace kestrix::ui

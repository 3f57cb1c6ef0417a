/*
 * Turns the text of an INI file into sections of ordered entries, answers look-ups on them,
 * applies edits and writes the result back. The path constructor and FromText both feed Parse; the
 * typed readers go through Value and the typed writers end in WriteString. Two members steer
 * saving: modified_, set by edits that really change something, and state_, which records how
 * loading went. UpdateFile checks both before it touches the disk. Names are found by linear
 * search without regard to case, and the first match wins.
 */
#include "app/settings_ini.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "base/cp1251.h"
#include "base/file_replace.h"
#include "base/numbers.h"

namespace kestrix {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Splits at CR LF, LF or CR; a last line without an end counts, an empty end does not.
std::vector<std::string_view> SplitLines(std::string_view text) {
  // The pieces are views into `text`, so the caller must keep that text alive while it uses them.
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // CR LF is one line end; without this step the LF would add an empty line of its own.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// "[]" passes too and names a section with an empty name. The size test comes first because
// front() and back() need a non-empty view.
bool IsSectionLine(std::string_view trimmed) {
  return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']';
}

}  // namespace

// Going through unsigned types makes the cut to 32 bits a plain wrap: 4294967295 becomes -1 and
// 4294967297 becomes 1.
std::optional<int32_t> ParseIniInteger(std::string_view text) {
  std::optional<int64_t> value = ParseInt64(text);
  if (!value) return std::nullopt;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*value)));
}

// Only the first character counts: "1x" is true, "05" is false. "True" and " 1" are malformed,
// since blanks are not skipped here.
std::optional<bool> ParseIniBool(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  return text[0] != '0';
}

namespace {

// Nothing when there is no such file (or a folder in its place) or it cannot be read
// whole.
std::optional<std::string> ReadWholeFile(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace

// Appends to the whole name instead of swapping the extension: "a.ini" gives "a.ini.bak".
fs::path BackupPathFor(const fs::path& path) {
  fs::path backup = path;
  backup += ".bak";
  return backup;
}

TMyMemIniFile::TMyMemIniFile(fs::path path) : path_(std::move(path)) {
  std::error_code error;
  const fs::file_status status = fs::status(path_, error);
  if (status.type() == fs::file_type::not_found) return;  // Missing
  // Set before the remaining checks, so that each early return below leaves the file marked as
  // unreadable and UpdateFile refuses to overwrite it.
  state_ = IniFileState::Unreadable;
  if (error || fs::is_directory(status)) return;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return;
  state_ = IniFileState::Read;
  Parse(text);
}

// The path stays empty, and parsing does not count as a modification.
TMyMemIniFile TMyMemIniFile::FromText(std::string_view text) {
  TMyMemIniFile ini;
  ini.state_ = IniFileState::Read;
  ini.Parse(text);
  return ini;
}

void TMyMemIniFile::Parse(std::string_view text) {
  // Declared outside the block because `text` and the line views point into it until parsing ends.
  std::string converted;
  if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    converted = Utf8ToCp1251(text.substr(kUtf8Mark.size()));
    text = converted;
  }
  // Points into sections_, which may reallocate when SectionFor adds one; the pointer is renewed
  // at that same moment, so it does not go stale.
  Section* current = nullptr;
  for (std::string_view line : SplitLines(text)) {
    std::string_view trimmed = Trim(line);
    if (IsSectionLine(trimmed)) {
      current = &SectionFor(Trim(trimmed.substr(1, trimmed.size() - 2)));
      continue;
    }
    if (trimmed.empty()) continue;  // the writer puts its own blank lines between sections
    // The split is at the first "=": "a = b=c" gives the key "a" and the value " b=c", with the
    // value's blanks kept. A line such as "=x" has an empty key and is held as a plain line.
    const size_t equals = line.find('=');
    Entry entry;
    if (trimmed.front() != ';' && equals != std::string_view::npos &&
        !Trim(line.substr(0, equals)).empty()) {
      entry.isKey = true;
      entry.key = Trim(line.substr(0, equals));
      entry.value = line.substr(equals + 1);
    } else {
      entry.value = line;  // a comment or a line that is no key: kept as it is
    }
    if (current) {
      current->entries.push_back(std::move(entry));
    } else {
      preamble_.push_back(std::move(entry.value));
    }
  }
}

// The pointer holds only until a section is added or erased.
TMyMemIniFile::Section* TMyMemIniFile::FindSection(std::string_view name) {
  for (Section& section : sections_) {
    if (EqualsNoCase1251(section.name, name)) return &section;
  }
  return nullptr;
}

const TMyMemIniFile::Section* TMyMemIniFile::FindSection(std::string_view name) const {
  return const_cast<TMyMemIniFile*>(this)->FindSection(name);
}

// A section named twice in a file is one section: the later lines join the first.
TMyMemIniFile::Section& TMyMemIniFile::SectionFor(std::string_view name) {
  // Adding a section here does not set modified_; that is left to the caller.
  if (Section* found = FindSection(name)) return *found;
  sections_.push_back(Section{std::string(name), {}});
  return sections_.back();
}

// Returns a copy, and nullopt only for an absent key: "Key=" gives an empty string. Comment lines
// are skipped because their isKey is false.
std::optional<std::string> TMyMemIniFile::Value(std::string_view section,
                                                std::string_view key) const {
  const Section* found = FindSection(section);
  if (!found) return std::nullopt;
  for (const Entry& entry : found->entries) {
    if (entry.isKey && EqualsNoCase1251(entry.key, key)) return entry.value;
  }
  return std::nullopt;
}

bool TMyMemIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Value(section, key).has_value();
}

bool TMyMemIniFile::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

// A key that is present but empty gives "", not the fallback.
std::string TMyMemIniFile::ReadString(std::string_view section, std::string_view key,
                                      std::string_view fallback) const {
  std::optional<std::string> value = Value(section, key);
  return value ? *value : std::string(fallback);
}

int32_t TMyMemIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   int32_t fallback) const {
  std::optional<std::string> value = Value(section, key);
  if (!value) return fallback;
  return ParseIniInteger(*value).value_or(fallback);
}

bool TMyMemIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  std::optional<std::string> value = Value(section, key);
  if (!value) return fallback;
  return ParseIniBool(*value).value_or(fallback);
}

std::vector<std::string> TMyMemIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  const Section* found = FindSection(section);
  if (!found) return keys;
  for (const Entry& entry : found->entries) {
    if (!entry.isKey) continue;
    // Keys that differ only in case are listed once, in the first spelling: "Key=1" and "KEY=2"
    // give just "Key".
    bool seen = false;
    for (const std::string& key : keys) seen = seen || EqualsNoCase1251(key, entry.key);
    if (!seen) keys.push_back(entry.key);
  }
  return keys;
}

std::vector<std::string> TMyMemIniFile::Sections() const {
  std::vector<std::string> names;
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

void TMyMemIniFile::WriteString(std::string_view section, std::string_view key,
                                std::string_view value) {
  // May create the section. A new one has no entries, so the loop finds nothing and the append
  // below marks the change.
  Section& target = SectionFor(section);
  for (Entry& entry : target.entries) {
    if (!entry.isKey || !EqualsNoCase1251(entry.key, key)) continue;
    // An equal value returns before modified_ is set, so storing unchanged settings causes no disk
    // write. Otherwise the value is replaced in place and the key keeps its spelling and position.
    if (entry.value == value) return;
    entry.value = value;
    modified_ = true;
    return;
  }
  target.entries.push_back(Entry{true, std::string(key), std::string(value)});
  modified_ = true;
}

void TMyMemIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TMyMemIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TMyMemIniFile::DeleteKey(std::string_view section, std::string_view key) {
  Section* found = FindSection(section);
  if (!found) return;
  // Removes duplicates of the key as well; if just the first went, Value would then find the next
  // one. The section itself stays, even when empty.
  std::erase_if(found->entries, [&](const Entry& entry) {
    const bool match = entry.isKey && EqualsNoCase1251(entry.key, key);
    // The "or" keeps an earlier change on record when this entry does not match.
    modified_ = modified_ || match;
    return match;
  });
}

void TMyMemIniFile::EraseSection(std::string_view section) {
  std::erase_if(sections_, [&](const Section& s) {
    const bool match = EqualsNoCase1251(s.name, section);
    modified_ = modified_ || match;
    return match;
  });
}

std::string TMyMemIniFile::Text() const {
  std::string text;
  for (const std::string& line : preamble_) text += line + "\r\n";
  for (const Section& section : sections_) {
    // Parse drops blank lines and this puts one before each section except at the very start, so
    // repeated saves do not pile them up. No byte-order mark is written, even if the file was read
    // with one.
    if (!text.empty()) text += "\r\n";
    text += "[" + section.name + "]\r\n";
    for (const Entry& entry : section.entries) {
      text += entry.isKey ? entry.key + "=" + entry.value : entry.value;
      text += "\r\n";
    }
  }
  return text;
}

IniWriteOutcome TMyMemIniFile::UpdateFile() {
  // Tested before the state, so an unreadable file that nobody tried to change reports Unchanged,
  // not Refused.
  if (!modified_) return IniWriteOutcome::Unchanged;
  if (state_ == IniFileState::Unreadable) return IniWriteOutcome::Refused;
  // The previous file is kept as the backup before the new one takes its place. The
  // backup is replaced whole like the file, so a full disk leaves the previous backup as
  // it was; a backup that cannot be made does not stop the save, which is safe on its own.
  if (state_ == IniFileState::Read) {
    // Reads the disk again, so the backup holds the file as it is now, including what another
    // program wrote since loading.
    if (std::optional<std::string> previous = ReadWholeFile(path_)) {
      ReplaceFileAtomically(BackupPathFor(path_), *previous);
    }
  }
  if (ReplaceFileAtomically(path_, Text()) != ReplaceOutcome::Written) {
    return IniWriteOutcome::Failed;
  }
  // Cleared only after a successful write: after a failure the changes still count as pending and
  // a later call tries again. From here on the file counts as read, so the next save makes a
  // backup even if this one created the file.
  modified_ = false;
  state_ = IniFileState::Read;
  return IniWriteOutcome::Written;
}

}  // namespace kestrix

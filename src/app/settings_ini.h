#pragma once
// The settings file held in memory (TMyMemIniFile): sections of "key=value" lines in code
// page 1251, read whole when the object is made and written back whole, atomically, when
// UpdateFile is called after a change. Keys and lines that nobody touched stay as they
// were, in their place, comment and odd lines included.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// The value types of the settings file. Whole numbers are decimal (or hexadecimal after
// "$" or "0x") and keep the low 32 bits of a 64-bit number; a boolean is the first
// character of the value as a digit, any digit but 0 being true. Anything else, an empty
// value included, is malformed: nullopt.
std::optional<int32_t> ParseIniInteger(std::string_view text);
std::optional<bool> ParseIniBool(std::string_view text);

enum class IniFileState {
  Read,        // the file was read
  Missing,     // there was no file: every key is absent
  Unreadable,  // a file is there but could not be read: it must not be overwritten
};

enum class IniWriteOutcome {
  Unchanged,  // nothing was modified, the file was not touched
  Written,
  Refused,  // the file could not be read at the start, so writing it could lose it
  Failed,   // the disk refused; the old file is intact
};

class TMyMemIniFile {
 public:
  // Reads the whole file. Lines may end with CR LF, LF or CR; a file that starts with the
  // UTF-8 byte-order mark is taken as UTF-8 and held in code page 1251 like the others.
  explicit TMyMemIniFile(std::filesystem::path path);
  // Builds the set from the file's text (for tests and for text that is not a file).
  static TMyMemIniFile FromText(std::string_view text);

  const std::filesystem::path& Path() const { return path_; }
  IniFileState State() const { return state_; }

  // Section and key names compare without regard to case. The first of two equal keys
  // is the one read and written.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  bool SectionExists(std::string_view section) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback) const;
  // A malformed value gives the fallback, as an absent one does.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const;
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
  // The keys of a section, in file order.
  std::vector<std::string> ReadSection(std::string_view section) const;
  std::vector<std::string> Sections() const;

  // Writing the value a key already has changes nothing (and marks nothing modified).
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);
  bool Modified() const { return modified_; }

  // The whole file as it would be written: CR LF line ends, a blank line between sections.
  std::string Text() const;

  // Writes the file when something was modified: a temporary file beside it, flushed and
  // renamed over it, after the previous file has been copied to `BackupPathFor(path)`.
  IniWriteOutcome UpdateFile();

 private:
  TMyMemIniFile() = default;
  void Parse(std::string_view text);

  struct Entry {
    bool isKey = false;
    std::string key;    // a key line's trimmed key
    std::string value;  // a key line's value; any other line's whole text
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  Section* FindSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;
  Section& SectionFor(std::string_view name);

  std::filesystem::path path_;
  IniFileState state_ = IniFileState::Missing;
  std::vector<std::string> preamble_;  // lines before the first section
  std::vector<Section> sections_;
  bool modified_ = false;
};

// The copy of the previous settings file that every update keeps: the path plus ".bak".
std::filesystem::path BackupPathFor(const std::filesystem::path& path);

}  // namespace kestrix

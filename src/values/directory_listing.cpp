/*
 * Walks a folder tree depth first and turns each accepted entry into a row of texts. Search and
 * SearchEntries call each other: the first guards against loops, the second writes an entry's row
 * and then descends if it is a folder. One Walk is passed through the whole recursion and carries
 * the output, the row count and the folders currently open. ListDirectory starts the walk and
 * evens out the row widths at the end.
 */
#include "values/directory_listing.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "base/file_paths.h"
#include "base/local_time_text.h"

namespace kestrix {

namespace {

namespace fs = std::filesystem;

// rows counts the rows written by this walk, not the size of array, which may hold older rows.
// searched and folders grow on the way down and must shrink again on the way up.
struct Walk {
  const tMatchMaskList* mask;
  const std::atomic<bool>* stop;
  std::vector<std::vector<std::string>>& array;
  size_t rows = 0;
  std::set<fs::path> searched;       // canonical paths of the folders searched
  std::vector<std::string> folders;  // between the start folder and the current one

  bool Stopped() const { return stop && stop->load(); }
};

struct Entry {
  std::string name;  // code page 1251
  fs::directory_entry entry;
};

// The folder is read completely before any descent. A read error ends the list with the entries
// found so far, so an unreadable folder counts as empty. Names compare byte by byte: "B" comes
// before "a".
std::vector<Entry> SortedEntries(const fs::path& folder) {
  std::vector<Entry> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back({ScriptPathText(it->path().filename()), *it});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

std::string Attributes(const Entry& e, const fs::file_status& status) {
  std::string letters;
  bool readOnly = (status.permissions() & fs::perms::owner_write) == fs::perms::none;
  if (readOnly) letters += 'R';
  if (e.name.starts_with('.')) letters += 'H';
  if (fs::is_directory(status)) letters += 'D';
  return letters;
}

std::time_t ModificationTime(const fs::directory_entry& entry) {
  std::error_code error;
  fs::file_time_type time = entry.last_write_time(error);
  // An unreadable time becomes 0, so the row shows the start of the system clock's epoch.
  if (error) return 0;
  return std::chrono::system_clock::to_time_t(fs::file_time_type::clock::to_sys(time));
}

std::string WithSeparator(const std::string& folder) {
  // A root folder stays "/" and does not become "//".
  return !folder.empty() && folder.back() == NativeSeparator() ? folder
                                                               : folder + NativeSeparator();
}

std::vector<std::string> RowFor(const Walk& walk, const std::string& folderText, const Entry& e) {
  std::error_code error;
  fs::file_status status = e.entry.status(error);
  // status follows links; where that fails, as for a link whose target is gone, the entry itself
  // is described instead.
  if (error) status = e.entry.symlink_status(error);
  // The last dot divides the name: "a.tar.gz" gives "a.tar" and ".gz", while ".profile" gives an
  // empty stem and ".profile" as extension.
  size_t dot = e.name.rfind('.');
  std::string stem = dot == std::string::npos ? e.name : e.name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : e.name.substr(dot);
  uintmax_t size = fs::is_regular_file(status) ? e.entry.file_size(error) : 0;
  if (error) size = 0;
  std::time_t modified = ModificationTime(e.entry);
  std::string folder = WithSeparator(folderText);
  std::vector<std::string> row = {folder + e.name,
                                  folder,
                                  stem,
                                  extension,
                                  std::to_string(size),
                                  Attributes(e, status),
                                  LocalDateText(modified),
                                  LocalTimeText(modified),
                                  std::to_string(walk.folders.size())};
  row.insert(row.end(), walk.folders.begin(), walk.folders.end());
  return row;
}

void Search(Walk& walk, const fs::path& folder, const std::string& folderText);
void SearchEntries(Walk& walk, const fs::path& folder, const std::string& folderText);

// Existing rows are overwritten first; the array grows only once they are used up.
void Put(Walk& walk, std::vector<std::string> row) {
  if (walk.rows < walk.array.size()) {
    walk.array[walk.rows] = std::move(row);
  } else {
    walk.array.push_back(std::move(row));
  }
  ++walk.rows;
}

// A folder that is being searched already, further up (reached again through a link),
// is not searched again: that is the only way a walk could loop.
std::optional<fs::path> Enter(Walk& walk, const fs::path& folder) {
  std::error_code error;
  // The canonical path makes a folder reached through a link equal to the same folder reached
  // directly. A folder that cannot be resolved is skipped, so a missing start lists nothing.
  fs::path real = fs::canonical(folder, error);
  if (error || !walk.searched.insert(real).second) return std::nullopt;
  return real;
}

void Search(Walk& walk, const fs::path& folder, const std::string& folderText) {
  std::optional<fs::path> entered = Enter(walk, folder);
  if (!entered) return;
  SearchEntries(walk, folder, folderText);
  // Removing the path again lets two sibling links to one folder both be searched; only folders
  // still open are refused.
  walk.searched.erase(*entered);
}

void SearchEntries(Walk& walk, const fs::path& folder, const std::string& folderText) {
  for (const Entry& e : SortedEntries(folder)) {
    if (walk.Stopped()) return;
    if (!walk.mask || Matches(*walk.mask, e.name)) Put(walk, RowFor(walk, folderText, e));
    std::error_code error;
    if (!e.entry.is_directory(error)) continue;
    // The name is pushed for the entries below it only: for start "/a", the row of "/a/b/c.txt"
    // has depth 1 and "b" in column 10. After a stop the calls still return through the pop, so
    // the stack stays balanced.
    walk.folders.push_back(e.name);
    Search(walk, e.entry.path(), WithSeparator(folderText) + e.name);
    walk.folders.pop_back();
  }
}

// The start as the rows write it: with the system's separators.
std::string StartText(const std::string& start) {
  std::string text = start;
  if (NativeSeparator() == '/') std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace

size_t ListDirectory(const std::string& start, const tMatchMaskList* mask,
                     std::vector<std::vector<std::string>>& array, const std::atomic<bool>* stop) {
  Walk walk{mask, stop, array, 0, {}, {}};
  std::string startText = StartText(start);
  Search(walk, FileSystemPath(start.empty() ? std::string(".") : start), startText);
  size_t width = 0;
  // The maximum covers older rows too: widths 9, 11 and 10 all become 11.
  for (const auto& row : array) width = std::max(width, row.size());
  for (auto& row : array) row.resize(width);
  return walk.rows;
}

}  // namespace kestrix

#pragma once
// The listing that dir fills into an array: one row per entry below a start folder,
// searched recursively, each row with these columns (1-based):
//   1 the full path: folder, separator, name     2 the folder of column 1, with separator
//   3 the name without its extension              4 the extension with its dot ("" if none)
//   5 the size in bytes (0 for a folder)          6 attribute letters R A S H V D
//   7 the modification date (dd.mm.yyyy)          8 the modification time (H:mm:ss)
//   9 the depth below the start folder (0: its own entries)
//   10 and on: the folders between the start folder and the entry, one a column
//
// Entries come in name order within each folder; a folder's own entries follow its row.
// Every folder is searched, also one whose name the mask rejects. Folder links are
// followed, except to a folder that is being searched further up: a link that leads back
// up is listed but not searched, so the walk cannot loop.
//
// Attributes on this system: R when the owner may not write the entry, H when its name
// begins with ".", D for a folder; A, S and V are never set (the file system keeps no
// such attributes). The separator is "/" here ("\" on the script's own desktop), also in
// place of backslashes of the start folder as the script wrote it.
#include <atomic>
#include <string>
#include <vector>

#include "values/match_mask.h"

namespace kestrix {

inline constexpr size_t kListingFixedColumns = 9;

// Writes the rows into array from its first row on, each row whole (a longer row of the
// array is cleared beyond the listing's columns), then pads every row of the array to the
// widest; rows after the listed ones are left as they are. With a null mask every entry
// is listed. Stops early when stop becomes set. Returns the number of rows listed.
size_t ListDirectory(const std::string& start, const tMatchMaskList* mask,
                     std::vector<std::vector<std::string>>& array,
                     const std::atomic<bool>* stop = nullptr);

}  // namespace kestrix

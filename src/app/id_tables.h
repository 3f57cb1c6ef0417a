#pragma once
// The last-object and last-target tables of the character panel: numbered rows of an
// object id and a description, filled from the client's memory, kept in the settings
// file and in table files (".tbl"). Qt-free: the panel's grids show an IdTable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrix {

struct IdRow {
  std::string number, id, description;
  bool operator==(const IdRow&) const = default;
};

// An id as the tables show it: decimal, or "0" and eight upper-case hexadecimal digits.
std::string FormatId(uint32_t id, bool hex);
// An id cell's text: more than one character beginning with "0" and not "0x" is
// hexadecimal, anything else decimal; the low 32 bits of what it says. Nothing when it
// is no number.
std::optional<uint32_t> ParseId(const std::string& text);

// The three columns as lists: each cell followed by ",". A description holding "," or
// beginning with a double quote is written in double quotes (inner ones doubled).
struct IdLists {
  std::string numbers, ids, descriptions;
};

class IdTable {
 public:
  static constexpr int64_t kHighestNumber = 550;
  static constexpr int kTooManyMessage = 430;

  IdTable() { Clear(); }

  const std::vector<IdRow>& Rows() const { return rows_; }
  int CurrentRow() const { return current_; }
  void SetCurrentRow(int row);
  // An edit of a cell of the id or description column of a row.
  void SetId(int row, std::string text);
  void SetDescription(int row, std::string text);

  // Add: numbers the first row 1 or appends the next number. False (message 430) when
  // the next number would pass 550; the table is then unchanged. After it the caller
  // reads the id into the current row (WriteReadId with clearDescription).
  bool Add();
  // The id read from the client into the current row ("error" when nothing arrived).
  void WriteReadId(std::optional<uint32_t> id, bool hex, bool clearDescription);
  void Delete();
  void Clear();

  IdLists ToLists() const;
  void Fill(const IdLists& lists, bool hex);
  // Every id cell in the other form; a cell that is no number stays.
  void SwitchForm(bool hex);

  // A table file: the three lists, each a line ended by CR LF.
  std::string FileText() const;
  // The first three lines of a file; false when it has fewer.
  bool LoadFileText(const std::string& text, bool hex);

 private:
  std::vector<IdRow> rows_;
  int current_ = 0;
};

}  // namespace kestrix

#include "app/id_tables.h"

#include <cstdio>

#include "base/numbers.h"

namespace kestrix {

namespace {

// The text before the first "," of a list and the list after it; a list without "," is
// left as it is and gives an empty entry.
std::string TakeEntry(std::string& list) {
  size_t comma = list.find(',');
  if (comma == std::string::npos) return "";
  std::string entry = list.substr(0, comma);
  list.erase(0, comma + 1);
  return entry;
}

// A description entry: one in double quotes (as written since descriptions may hold
// ","), else the old form up to the first ",".
std::string TakeDescription(std::string& list) {
  if (list.empty() || list[0] != '"') return TakeEntry(list);
  std::string text;
  size_t i = 1;
  for (; i < list.size(); ++i) {
    if (list[i] == '"') {
      if (i + 1 < list.size() && list[i + 1] == '"') {
        text += '"';
        ++i;
        continue;
      }
      break;
    }
    text += list[i];
  }
  // The closing quote must be followed by the entry's ","; otherwise it is the old form.
  if (i >= list.size() || i + 1 >= list.size() || list[i + 1] != ',') return TakeEntry(list);
  list.erase(0, i + 2);
  return text;
}

std::string QuotedDescription(const std::string& text) {
  if (text.find(',') == std::string::npos && (text.empty() || text[0] != '"')) return text;
  std::string quoted = "\"";
  for (char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

}  // namespace

std::string FormatId(uint32_t id, bool hex) {
  if (!hex) return std::to_string(id);
  char digits[16];
  std::snprintf(digits, sizeof digits, "0%08X", id);
  return digits;
}

std::optional<uint32_t> ParseId(const std::string& text) {
  if (text.size() > 1 && text[0] == '0' && text[1] != 'x' && text[1] != 'X') {
    if (text.size() > 17) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = 1; i < text.size(); ++i) {
      char c = text[i];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<uint64_t>(digit);
    }
    return static_cast<uint32_t>(value);
  }
  std::optional<int64_t> value = ParseInt64(text);
  if (!value) return std::nullopt;
  return static_cast<uint32_t>(static_cast<uint64_t>(*value));
}

void IdTable::SetCurrentRow(int row) {
  if (row >= 0 && row < static_cast<int>(rows_.size())) current_ = row;
}

void IdTable::SetId(int row, std::string text) {
  if (row >= 0 && row < static_cast<int>(rows_.size()))
    rows_[static_cast<size_t>(row)].id = std::move(text);
}

void IdTable::SetDescription(int row, std::string text) {
  if (row >= 0 && row < static_cast<int>(rows_.size()))
    rows_[static_cast<size_t>(row)].description = std::move(text);
}

bool IdTable::Add() {
  IdRow& current = rows_[static_cast<size_t>(current_)];
  if (current.number.empty() && rows_.size() == 1) {
    current.number = "1";
    return true;
  }
  std::optional<int64_t> last = ParseInt64(rows_.back().number);
  int64_t next = last ? *last + 1 : kHighestNumber;
  if (next > kHighestNumber) return false;
  rows_.push_back({std::to_string(next), "", ""});
  current_ = static_cast<int>(rows_.size()) - 1;
  return true;
}

void IdTable::WriteReadId(std::optional<uint32_t> id, bool hex, bool clearDescription) {
  IdRow& row = rows_[static_cast<size_t>(current_)];
  if (rows_.size() == 1 && row.number.empty()) row.number = "1";
  row.id = id ? FormatId(*id, hex) : "error";
  if (clearDescription) row.description.clear();
}

void IdTable::Delete() {
  const int remembered = current_;
  if (rows_.size() == 1) {
    rows_[0].number.clear();
    rows_[0].id.clear();
    return;  // the only row stays, with its description
  }
  rows_.erase(rows_.begin() + current_);
  current_ =
      remembered < static_cast<int>(rows_.size()) ? remembered : static_cast<int>(rows_.size()) - 1;
}

void IdTable::Clear() {
  rows_.assign(1, IdRow{});
  current_ = 0;
}

IdLists IdTable::ToLists() const {
  IdLists lists;
  for (const IdRow& row : rows_) {
    lists.numbers += row.number + ",";
    lists.ids += row.id + ",";
    lists.descriptions += QuotedDescription(row.description) + ",";
  }
  return lists;
}

void IdTable::Fill(const IdLists& given, bool hex) {
  Clear();
  IdLists lists = given;
  while (lists.numbers.find(',') != std::string::npos) {
    std::string number = TakeEntry(lists.numbers);
    std::string id = TakeEntry(lists.ids);
    std::string description = TakeDescription(lists.descriptions);
    std::optional<int64_t> n = number.empty() ? std::optional<int64_t>(0) : ParseInt64(number);
    std::optional<uint32_t> value = id.empty() ? std::optional<uint32_t>(0) : ParseId(id);
    if (!n || !value) continue;  // an entry that does not convert is skipped
    if (!rows_[0].number.empty()) rows_.push_back({});
    IdRow& row = rows_.back();
    row.number = number.empty() ? "" : std::to_string(*n);
    row.id = id.empty() ? "" : FormatId(*value, hex);
    row.description = description;
  }
}

void IdTable::SwitchForm(bool hex) {
  for (IdRow& row : rows_) {
    if (row.id.empty()) continue;
    if (std::optional<uint32_t> id = ParseId(row.id)) row.id = FormatId(*id, hex);
  }
}

std::string IdTable::FileText() const {
  IdLists lists = ToLists();
  return lists.numbers + "\r\n" + lists.ids + "\r\n" + lists.descriptions + "\r\n";
}

bool IdTable::LoadFileText(const std::string& text, bool hex) {
  std::vector<std::string> lines;
  size_t start = 0;
  // As a list of lines: the end of the last line is no further line.
  while (lines.size() < 3 && start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (lines.size() < 3) return false;
  Fill({lines[0], lines[1], lines[2]}, hex);
  return true;
}

}  // namespace kestrix

/*
 * Formats a moment as local date or time text and parses such text back. Parsing trims the text,
 * splits it at the first blank into date and clock, reads each as separated whole numbers, then
 * lets mktime both convert and check them. Text that fails one of these steps gives nothing.
 */
#include "base/local_time_text.h"

#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

#include "base/local_time.h"

namespace kestrix {

namespace {

std::tm Local(std::time_t time) {
  return LocalTimeOf(time);
}

// The whole numbers of text separated by one of the separators; nothing when anything
// else stands there.
std::optional<std::vector<int>> Numbers(std::string_view text, std::string_view separators) {
  std::vector<int> numbers;
  size_t pos = 0;
  while (true) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    // from_chars accepts a minus sign and "-" is also a separator, so "1--2" would otherwise yield
    // -2. An empty piece, as after the last dot of "1.2.", comes back as an error.
    if (error != std::errc() || value < 0) return std::nullopt;
    numbers.push_back(value);
    pos = static_cast<size_t>(end - text.data());
    if (pos == text.size()) return numbers;
    if (separators.find(text[pos]) == std::string_view::npos) return std::nullopt;
    ++pos;
  }
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string LocalDateText(std::time_t time) {
  std::tm t = Local(time);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
  return buffer;
}

std::string LocalTimeText(std::time_t time) {
  std::tm t = Local(time);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return buffer;
}

std::optional<std::time_t> ParseLocalDateTime(const std::string& text) {
  std::string_view all = Trimmed(text);
  size_t blank = all.find_first_of(" \t");
  std::string_view datePart = all.substr(0, blank);
  std::string_view timePart = blank == std::string_view::npos ? "" : Trimmed(all.substr(blank));
  std::optional<std::vector<int>> date = Numbers(datePart, "./-");
  if (!date || date->size() != 3) return std::nullopt;
  // Parts of the clock that are not written stay zero.
  std::vector<int> clock{0, 0, 0};
  if (!timePart.empty()) {
    std::optional<std::vector<int>> read = Numbers(timePart, ":");
    if (!read || read->size() < 2 || read->size() > 3) return std::nullopt;
    for (size_t i = 0; i < read->size(); ++i) clock[i] = (*read)[i];
  }
  std::tm t{};
  t.tm_mday = (*date)[0];
  // tm counts months from 0 and years from 1900.
  t.tm_mon = (*date)[1] - 1;
  t.tm_year = (*date)[2] - 1900;
  t.tm_hour = clock[0];
  t.tm_min = clock[1];
  t.tm_sec = clock[2];
  // A negative value makes mktime work out whether daylight saving time applies.
  t.tm_isdst = -1;
  // mktime normalises t in place, so 31.02.2023 comes back as 3 March and no longer matches this
  // copy.
  std::tm asked = t;
  std::time_t result = std::mktime(&t);
  // mktime moves a day or an hour that does not exist on to the next one; such a text is
  // no date.
  if (result == -1 || t.tm_mday != asked.tm_mday || t.tm_mon != asked.tm_mon ||
      t.tm_year != asked.tm_year || t.tm_min != asked.tm_min || asked.tm_hour > 23 ||
      asked.tm_sec > 59) {
    return std::nullopt;
  }
  return result;
}

}  // namespace kestrix

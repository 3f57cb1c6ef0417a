#pragma once
// Dates and times of files as scripts read and write them: the date "dd.mm.yyyy" and the
// time "H:mm:ss" (24 hours, the hour without a leading zero), in local time. The same
// forms are read back by filesetdate, more loosely: day, month and year separated by ".",
// "/" or "-", then optionally a blank and hours and minutes with optional seconds,
// separated by ":".
#include <ctime>
#include <optional>
#include <string>

namespace kestrix {

std::string LocalDateText(std::time_t time);
std::string LocalTimeText(std::time_t time);

// Nothing when the text is no date (or names a day that does not exist).
std::optional<std::time_t> ParseLocalDateTime(const std::string& text);

}  // namespace kestrix

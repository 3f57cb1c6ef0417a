// Dates and times of files as scripts write them and as filesetdate reads them back.
#include "base/local_time_text.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace kestrix {
namespace {

std::time_t Local(int day, int month, int year, int hour, int minute, int second) {
  std::tm t{};
  // tm counts months from 0 and years from 1900, so March 2021 is 2 and 121. The -1 for tm_isdst
  // lets mktime work out daylight saving time itself.
  t.tm_mday = day, t.tm_mon = month - 1, t.tm_year = year - 1900;
  t.tm_hour = hour, t.tm_min = minute, t.tm_sec = second, t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST(LocalTimeTextTest, WritesDayMonthYearAndTwentyFourHourTimes) {
  std::time_t t = Local(2, 3, 2021, 9, 5, 7);
  EXPECT_EQ(LocalDateText(t), "02.03.2021");
  // The hour has no leading zero, but minutes and seconds do.
  EXPECT_EQ(LocalTimeText(t), "9:05:07");
  EXPECT_EQ(ParseLocalDateTime(LocalDateText(t) + " " + LocalTimeText(t)), t);
}

TEST(LocalTimeTextTest, ReadsDatesWithOrWithoutATime) {
  // Three separators, spare blanks and missing seconds are accepted. Impossible dates are refused,
  // not carried over: mktime alone would turn 31 April into 1 May. A time needs at least hour and
  // minute, and text left over after the date makes the whole invalid.
  const std::vector<std::pair<std::string, std::optional<std::time_t>>> cases = {
      {"02.03.2021 13:14:15", Local(2, 3, 2021, 13, 14, 15)},
      {"  2/3/2021   13:14 ", Local(2, 3, 2021, 13, 14, 0)},
      {"2-3-2021", Local(2, 3, 2021, 0, 0, 0)},
      {"29.02.2024", Local(29, 2, 2024, 0, 0, 0)},
      {"29.02.2023", std::nullopt},
      {"31.04.2021", std::nullopt},
      {"02.03.2021 24:00", std::nullopt},
      {"02.03.2021 12:60", std::nullopt},
      {"02.03.2021 12", std::nullopt},
      {"02.03", std::nullopt},
      {"2021", std::nullopt},
      {"tomorrow", std::nullopt},
      {"02.03.2021x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseLocalDateTime(text), expected) << text;
}

}  // namespace
}  // namespace kestrix

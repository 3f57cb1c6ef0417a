/*
 * Pins down how script text becomes 32-bit and 64-bit integers. The Parse functions answer an
 * empty optional for text they reject, the Strict ones throw a ScriptError, and the Def ones
 * return the caller's default. The leading-zero rule is a separate step on the text: it puts 0x
 * before certain words, and the parser then reads the result as hexadecimal.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/script_error.h"

namespace kestrix {
namespace {

constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
// The smallest value cannot be written as a plain literal: the minus is applied after
// 9223372036854775808 is read, and that number does not fit a signed 64-bit type.
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();

TEST(ParseInt32, AcceptedForms) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Blanks may lead, then one sign, then decimal digits or hexadecimal after $ or 0x. A
  // hexadecimal value above the signed range wraps: $80000000 is 2147483648, less 4294967296 gives
  // -2147483648.
  const Case cases[] = {
      {"0", 0},
      {"123", 123},
      {"-45", -45},
      {"+7", 7},
      {"   12", 12},
      {"007", 7},  // decimal here; the leading-zero rule is the caller's
      {"2147483647", 2147483647},
      {"-2147483648", kMin32},
      {"$FF", 255},
      {"$ff", 255},
      {"0x10", 16},
      {"0X1f", 31},
      {"-$10", -16},
      {"-0x10", -16},
      {"+$A", 10},
      {"$7FFFFFFF", 2147483647},
      {"$FFFFFFFF", -1},  // hexadecimal uses the whole unsigned width and wraps
      {"$80000000", kMin32},
      {"0x000000010", 16},  // leading zeros do not count against the width
      {"-00", 0},
  };
  for (const auto& c : cases) {
    auto v = ParseInt32(c.text);
    // Must be an ASSERT: reading the value of an empty optional on the next line would be
    // undefined.
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
  }
}

TEST(ParseInt32, RejectedForms) {
  // Trailing blanks, a leading tab, a sign after the $ and digits of other scripts are all
  // refused. Decimal numbers never wrap, so 2147483648 fails, and $100000000 fails because it
  // needs 33 bits.
  for (const char* text : {"",           " ",
                           "-",          "+",
                           "$",          "0x",
                           "-$",         "12a",
                           "12 ",        "1 2",
                           "- 1",        "--1",
                           "$-1",        "1.5",
                           "1e3",        "x10",
                           "0x1G",       "\t5",
                           "2147483648", "-2147483649",
                           "$100000000", "99999999999999999999",
                           "0x1_0",      "١"}) {
    EXPECT_FALSE(ParseInt32(text).has_value()) << "'" << text << "'";
  }
}

TEST(ParseInt64, FullWidth) {
  // An empty optional never equals a number, so these comparisons also fail when the text is
  // rejected.
  EXPECT_EQ(ParseInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(ParseInt64("-9223372036854775808"), kMin64);
  EXPECT_EQ(ParseInt64("3000000000"), 3000000000LL);
  EXPECT_EQ(ParseInt64("$FFFFFFFF"), 4294967295LL);  // no wrap below 64 bits
  EXPECT_EQ(ParseInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(ParseInt64("0x8000000000000000"), kMin64);
  EXPECT_EQ(ParseInt64("-$1"), -1);
  EXPECT_FALSE(ParseInt64("9223372036854775808").has_value());
  EXPECT_FALSE(ParseInt64("-9223372036854775809").has_value());
  EXPECT_FALSE(ParseInt64("$10000000000000000").has_value());
  EXPECT_FALSE(ParseInt64("18446744073709551616").has_value());
  EXPECT_FALSE(ParseInt32("3000000000").has_value());
  // IsWholeNumber follows the 32-bit limits: 3000000000 is above 2147483647, while $FFFFFFFF fits
  // by wrapping.
  EXPECT_FALSE(IsWholeNumber("3000000000"));
  EXPECT_TRUE(IsWholeNumber("$FFFFFFFF"));
}

TEST(StrictConversion, ThrowsConvertErrorQuotingTheText) {
  EXPECT_EQ(StrToIntStrict(" -0x20"), -32);
  EXPECT_EQ(StrToInt64Strict("5000000000"), 5000000000LL);
  // No number, no text and one past the range all end in the same kind of error.
  for (const char* text : {"abc", "", "2147483648"}) {
    try {
      StrToIntStrict(text);
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.kind(), kConvertError);
      // The quotes are part of the search, so for the empty text the description must hold two
      // quotes side by side.
      EXPECT_NE(e.description().find(std::string("'") + text + "'"), std::string::npos)
          << e.description();
    }
  }
  EXPECT_THROW(StrToInt64Strict("12x"), ScriptError);
}

TEST(LenientConversion, FallsBackToTheDefault) {
  EXPECT_EQ(StrToIntDef("x", 7), 7);
  EXPECT_EQ(StrToIntDef("", -1), -1);
  EXPECT_EQ(StrToIntDef("$10", 7), 16);
  // This is 2 to the power 32, whose low 32 bits are zero, so a cut to 32 bits would show up as 0.
  EXPECT_EQ(StrToInt64Def("4294967296", 0), 4294967296LL);
  EXPECT_EQ(StrToInt64Def("4294967296x", 3), 3);
}

TEST(LeadingZeroRule, OnlyWordsThatBeginWithZeroAndNoX) {
  struct Case {
    const char* word;
    const char* result;
  };
  // A lone "0" stays decimal, and "-010" is left alone because its first character is the sign.
  const Case cases[] = {
      {"0FF", "0x0FF"}, {"010", "0x010"}, {"00", "0x00"}, {"0x10", "0x10"}, {"0X10", "0X10"},
      {"0", "0"},       {"", ""},         {"10", "10"},   {"-010", "-010"}, {"0a", "0x0a"},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplyLeadingZeroRule(c.word), c.result) << c.word;
  // The rewritten word then reads as hexadecimal.
  EXPECT_EQ(ParseInt32(ApplyLeadingZeroRule("010")), 16);
  // Without the rewriting, "0FF" would be no decimal number at all, and "010" would read as 10.
  EXPECT_EQ(ParseInt32(ApplyLeadingZeroRule("0FF")), 255);
}

}  // namespace
}  // namespace kestrix

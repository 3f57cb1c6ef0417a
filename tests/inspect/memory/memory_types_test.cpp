// The data types of the memory commands: type words, and the bytes each type reads and
// writes.
#include "inspect/memory/memory_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrix::memory {
namespace {

using Bytes = std::vector<uint8_t>;

// Case does not matter, as DOUBLE and S show. The letter d leads to two types here, so what
// follows it counts: d and dword give Dword, do and DOUBLE give Double. An empty word or an
// unknown letter gives no type, not a default one.
TEST(MemoryTypesTest, TheFirstLetterOfTheTypeWordDecides) {
  struct Case {
    const char* word;
    std::optional<MemType> type;
  } cases[] = {
      {"b", MemType::Byte},    {"byte", MemType::Byte},     {"c", MemType::Char},
      {"w", MemType::Word},    {"d", MemType::Dword},       {"dword", MemType::Dword},
      {"do", MemType::Double}, {"DOUBLE", MemType::Double}, {"f", MemType::Single},
      {"r", MemType::Real48},  {"l", MemType::Int64},       {"S", MemType::Text},
      {"x", std::nullopt},     {"", std::nullopt},          {"1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TypeOfWord(c.word), c.type) << c.word;
}

// Six-byte reals as the format lays them out: exponent byte, then the mantissa with the
// sign in the top bit of the last byte.
TEST(MemoryTypesTest, SixByteRealsEncodeAndDecode) {
  struct Case {
    double value;
    Bytes bytes;
  } cases[] = {
      {0, {0, 0, 0, 0, 0, 0}},         {1, {0x81, 0, 0, 0, 0, 0}},
      {1.5, {0x81, 0, 0, 0, 0, 0x40}}, {-10, {0x84, 0, 0, 0, 0, 0xa0}},
      {0.5, {0x80, 0, 0, 0, 0, 0}},
  };
  // Each pair is checked in both directions and must match exactly. For -10 the exponent byte 0x84
  // stands for 2^3, since 0x81 is 2^0; 10 / 8 is 1.25, whose leading one is not stored, so .25
  // becomes 0x20, and the sign bit 0x80 makes it 0xa0. Zero has no leading one and is marked by a
  // zero exponent byte.
  for (const Case& c : cases) {
    EXPECT_EQ(DoubleToReal48(c.value), c.bytes) << c.value;
    EXPECT_EQ(Real48ToDouble(c.bytes.data()), c.value) << c.value;
  }
  // These values do not fit the 39 stored mantissa bits exactly. Rounding costs a relative error
  // of about 1e-12, so the tolerance scales with the value.
  for (double v : {3.14159265358979, -1e30, 2.5e-30, 123456.789}) {
    std::optional<Bytes> bytes = DoubleToReal48(v);
    ASSERT_TRUE(bytes) << v;
    EXPECT_NEAR(Real48ToDouble(bytes->data()), v, std::fabs(v) * 1e-11) << v;
  }
  EXPECT_EQ(DoubleToReal48(1e100), std::nullopt);  // beyond the exponent byte
  EXPECT_EQ(DoubleToReal48(1e-100), Bytes(6, 0));  // below it: zero
}

TEST(MemoryTypesTest, BytesReadBecomeTheTypesText) {
  // Numbers are read with the low byte first: 0xfe alone is 254, and 0xfe 0xdc is 0xdcfe, or
  // 56574.
  const Bytes b = {0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
  // All bits set tells signed from unsigned types: Int64 gives -1, Dword gives 4294967295.
  const Bytes ones(8, 0xff);
  // The zero in the middle ends the text, so the x behind it must not appear even when all six
  // bytes are passed.
  const Bytes text = {'H', 'e', 'r', 'o', 0, 'x'};
  const Bytes half = {0, 0, 0, 0, 0, 0, 0xf8, 0x3f};  // 1.5 as a double
  const Bytes nan = {0, 0, 0xc0, 0x7f};               // a single's NaN
  struct Case {
    MemType type;
    const Bytes& bytes;
    size_t count;
    std::optional<std::string> text;
  } cases[] = {
      {MemType::Byte, b, 1, "254"},           {MemType::Word, b, 2, "56574"},
      {MemType::Dword, b, 4, "2562383102"},   {MemType::Int64, b, 8, "1167088121787636990"},
      {MemType::Int64, ones, 8, "-1"},        {MemType::Dword, ones, 4, "4294967295"},
      {MemType::Char, text, 1, "H"},          {MemType::Text, text, 6, "Hero"},
      {MemType::Text, text, 2, "He"},         {MemType::Double, half, 8, "1,5"},
      {MemType::Dword, b, 3, std::nullopt},  // too few bytes
      {MemType::Text, text, 0, std::nullopt}, {MemType::Single, nan, 4, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatValue(c.type, c.bytes.data(), c.count, ','), c.text)
        << static_cast<int>(c.type) << " " << c.count;
  }
}

TEST(MemoryTypesTest, ValuesToWriteMustFitTheirType) {
  // A Byte takes both the signed and the unsigned range, -128 to 255, and a negative value is
  // stored as two's complement. Words are written low byte first: 300 is 0x012c, stored as 2c 01.
  // Char keeps the first character of the value and not its code, so 65 writes '6'.
  struct Case {
    MemType type;
    std::string value;
    std::optional<Bytes> bytes;
  } cases[] = {
      {MemType::Byte, "255", Bytes{0xff}},
      {MemType::Byte, "-1", Bytes{0xff}},
      {MemType::Byte, "-128", Bytes{0x80}},
      {MemType::Byte, "256", std::nullopt},
      {MemType::Byte, "-129", std::nullopt},
      {MemType::Word, "300", Bytes{0x2c, 0x01}},
      {MemType::Word, "65536", std::nullopt},
      {MemType::Dword, "4294967295", Bytes{0xff, 0xff, 0xff, 0xff}},
      {MemType::Dword, "0x12345678", Bytes{0x78, 0x56, 0x34, 0x12}},
      {MemType::Dword, "010", Bytes{0x10, 0, 0, 0}},  // a leading zero reads as hexadecimal
      {MemType::Dword, "abc", std::nullopt},
      {MemType::Int64, "-2", Bytes{0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
      {MemType::Int64, "$8000000000000000", Bytes{0, 0, 0, 0, 0, 0, 0, 0x80}},
      {MemType::Char, "65", Bytes{'6'}},
      {MemType::Char, "", std::nullopt},
      {MemType::Text, "Hi", Bytes{'H', 'i'}},
      {MemType::Double, "1,5", Bytes{0, 0, 0, 0, 0, 0, 0xf8, 0x3f}},
      {MemType::Single, "-0,25", Bytes{0, 0, 0x80, 0xbe}},
      {MemType::Single, "1E300", std::nullopt},  // no single holds it
      {MemType::Real48, "1,5", Bytes{0x81, 0, 0, 0, 0, 0x40}},
      {MemType::Double, "1.5", std::nullopt},  // the separator is ","
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeValue(c.type, c.value, ','), c.bytes) << c.value;
  }
  // Text that is too long is cut to kMaxText bytes, while a number that is too large is refused.
  EXPECT_EQ(EncodeValue(MemType::Text, std::string(300, 'a'), ',')->size(), kMaxText);
}

}  // namespace
}  // namespace kestrix::memory

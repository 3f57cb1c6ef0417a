/*
 * Checks the conversion between UTF-8 and the single-byte code page 1251, and the letter case and
 * character classes defined on its bytes. The case and class tests lean on the codec: where they
 * write characters as UTF-8, they pass them through Utf8ToCp1251 first, so a fault in the
 * conversion can show up there as well. The tests share a small helper and a table of letter pairs
 * but no changing state, so they may run in any order.
 */
#include "base/cp1251.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrix {
namespace {

std::string Byte(unsigned b) {
  return std::string(1, static_cast<char>(b));
}

TEST(Cp1251Codec, EveryAssignedByteSurvivesTheRoundTrip) {
  std::string all;
  for (unsigned b = 1; b < 256; ++b) {
    // 0x98 has no character in this code page: it turns into U+FFFD and from there into '?', so it
    // cannot make the round trip.
    if (b == 0x98) continue;
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(Byte(b))), Byte(b)) << "byte " << b;
    all += Byte(b);
  }
  // All 254 bytes in one string, to catch a conversion that works on single characters but not
  // next to others.
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(Cp1251Codec, KnownCharacters) {
  struct Case {
    unsigned byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0x41, "A"}, {0x7E, "~"}, {0x80, "Ђ"}, {0x82, "‚"},      {0x88, "€"},
      {0x96, "–"}, {0x97, "—"}, {0x99, "™"}, {0xA0, "\u00A0"}, {0xA5, "Ґ"},
      {0xA8, "Ё"}, {0xB4, "ґ"}, {0xB5, "µ"}, {0xB8, "ё"},      {0xB9, "№"},
      {0xBF, "ї"}, {0xC0, "А"}, {0xDF, "Я"}, {0xE0, "а"},      {0xFF, "я"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1251ToUtf8(Byte(c.byte)), c.utf8) << "byte " << c.byte;
    EXPECT_EQ(Utf8ToCp1251(c.utf8), Byte(c.byte)) << c.utf8;
  }
}

TEST(Cp1251Codec, UnassignedByteAndUnmappableCharacters) {
  EXPECT_EQ(Cp1251ToUtf8("a\x98z"), "a\uFFFDz");
  EXPECT_EQ(Utf8ToCp1251("\uFFFD"), "?");
  // One '?' per character, whatever its UTF-8 length.
  EXPECT_EQ(Utf8ToCp1251("é日😀x"), "???x");
  // The length is given because a plain literal would end at the NUL; the conversion has to go on
  // past it.
  EXPECT_EQ(Cp1251ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(Utf8ToCp1251("Привет, мир"), "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0");
}

TEST(Cp1251Codec, EveryByteOfAnInvalidSequenceBecomesAQuestionMark) {
  struct Case {
    const char* utf8;
    const char* expected;
  };
  const Case cases[] = {
      {"\xC3", "?"},                         // lead byte at the end
      {"\303A", "?A"},                       // missing continuation
      {"\x80\xBF", "??"},                    // stray continuations
      {"\xC0\x80", "??"},                    // overlong NUL
      {"\xE0\x80\xAF", "???"},               // overlong slash
      {"\xED\xA0\x80", "???"},               // surrogate
      {"\xF4\x90\x80\x80", "????"},          // beyond U+10FFFF
      {"\342\202x\342\202\254", "??x\x88"},  // broken euro, then a whole one
      {"\xFF\xFE", "??"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1251(c.utf8), c.expected) << c.expected;
}

// Upper-case and lower-case forms of every letter pair, written as UTF-8.
const char* const kCasePairs[][2] = {
    {"A", "a"}, {"Z", "z"}, {"А", "а"}, {"Я", "я"}, {"П", "п"}, {"Ё", "ё"}, {"Ђ", "ђ"},
    {"Ѓ", "ѓ"}, {"Љ", "љ"}, {"Њ", "њ"}, {"Ќ", "ќ"}, {"Ћ", "ћ"}, {"Џ", "џ"}, {"Ў", "ў"},
    {"Ј", "ј"}, {"Ґ", "ґ"}, {"Є", "є"}, {"Ї", "ї"}, {"І", "і"}, {"Ѕ", "ѕ"},
};

TEST(Cp1251Case, LetterPairsMapBothWays) {
  for (const auto& pair : kCasePairs) {
    // Each entry is one character and so one byte in 1251, which is why taking the first byte is
    // enough.
    char up = Utf8ToCp1251(pair[0])[0];
    char low = Utf8ToCp1251(pair[1])[0];
    EXPECT_EQ(LowerChar1251(up), low) << pair[0];
    EXPECT_EQ(UpperChar1251(low), up) << pair[1];
    EXPECT_EQ(LowerChar1251(low), low) << pair[1];
    EXPECT_EQ(UpperChar1251(up), up) << pair[0];
  }
}

TEST(Cp1251Case, NonLettersAndUnpairedCharactersStay) {
  // µ does have an upper-case form in Unicode, but 1251 has no byte for it, so it must stay.
  for (const char* text : {"0", "9", "#", "[", "µ", "№", "€", "«", "\u00A0", "—"}) {
    std::string b = Utf8ToCp1251(text);
    EXPECT_EQ(Lower1251(b), b) << text;
    EXPECT_EQ(Upper1251(b), b) << text;
  }
  EXPECT_EQ(LowerChar1251('\x98'), '\x98');
  EXPECT_EQ(LowerChar1251('\0'), '\0');
}

TEST(Cp1251Case, WholeStringsAndComparison) {
  EXPECT_EQ(Lower1251(Utf8ToCp1251("SeT #ЁЛКА_Ї")), Utf8ToCp1251("set #ёлка_ї"));
  EXPECT_EQ(Upper1251(Utf8ToCp1251("findcolor ёж")), Utf8ToCp1251("FINDCOLOR ЁЖ"));
  EXPECT_TRUE(EqualsNoCase1251(Utf8ToCp1251("Ёлка"), Utf8ToCp1251("ёЛКА")));
  EXPECT_TRUE(EqualsNoCase1251("Hits", "HITS"));
  EXPECT_TRUE(EqualsNoCase1251("", ""));
  EXPECT_FALSE(EqualsNoCase1251("hit", "hits"));
  // The two letters look alike but are different, so ignoring case must not make them equal.
  EXPECT_FALSE(EqualsNoCase1251(Utf8ToCp1251("е"), Utf8ToCp1251("ё")));
}

TEST(Cp1251Classes, WordCharactersAndSeparators) {
  struct Case {
    const char* utf8;
    CharClass cls;
  };
  // Having a case pair does not make a word character: Ђ and ї are in the pair table above and
  // still count as separators, while Ё and ё are letters.
  const Case cases[] = {
      {"A", CharClass::Letter},       {"z", CharClass::Letter},
      {"А", CharClass::Letter},       {"я", CharClass::Letter},
      {"Ё", CharClass::Letter},       {"ё", CharClass::Letter},
      {"0", CharClass::Digit},        {"9", CharClass::Digit},
      {" ", CharClass::Separator},    {"\t", CharClass::Separator},
      {"\x01", CharClass::Separator}, {"\x1F", CharClass::Separator},
      {"\"", CharClass::Separator},   {"&", CharClass::Separator},
      {"'", CharClass::Separator},    {",", CharClass::Separator},
      {";", CharClass::Separator},    {"[", CharClass::Separator},
      {"]", CharClass::Separator},    {"`", CharClass::Separator},
      {"|", CharClass::Separator},    {"\x7F", CharClass::Separator},
      {"Ђ", CharClass::Separator},    {"№", CharClass::Separator},
      {"ї", CharClass::Separator},    {"\u00A0", CharClass::Separator},
  };
  for (const auto& c : cases) {
    auto b = static_cast<unsigned char>(Utf8ToCp1251(c.utf8)[0]);
    EXPECT_EQ(ClassOf1251(b), c.cls) << c.utf8;
  }
  for (unsigned char c : std::string_view("!#$%()*+-./:<=>?@\\^_{}~")) {
    EXPECT_EQ(ClassOf1251(c), CharClass::Sign) << c;
  }
  EXPECT_EQ(ClassOf1251(0), CharClass::Separator);
}

TEST(Cp1251Classes, HighHalfSeparatesExceptYo) {
  for (unsigned b = 0x80; b < 0xC0; ++b) {
    // Of the 64 bytes from 0x80 to 0xBF just these two, Ё and ё, may be part of a word.
    bool yo = b == 0xA8 || b == 0xB8;
    EXPECT_EQ(IsWordChar(static_cast<unsigned char>(b)), yo) << "byte " << b;
  }
}

}  // namespace
}  // namespace kestrix

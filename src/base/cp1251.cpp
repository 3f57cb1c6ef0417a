#include "base/cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kestrix {
namespace {

// Unicode code points of the bytes 0x80 to 0xBF; 0 marks the one unassigned byte (0x98).
// The bytes 0xC0 to 0xFF are the contiguous block U+0410 to U+044F and need no table.
constexpr std::array<char16_t, 64> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

constexpr char32_t kReplacement = 0xFFFD;

char32_t CodePointOf(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return 0x0410 + (b - 0xC0);
  char16_t cp = kHighHalf[b - 0x80];
  return cp == 0 ? kReplacement : cp;
}

struct ReverseEntry {
  char16_t codePoint;
  unsigned char byte;
};

// The 63 assigned bytes of 0x80-0xBF sorted by code point, for a binary search.
constexpr std::array<ReverseEntry, 63> BuildReverse() {
  std::array<ReverseEntry, 63> out{};
  size_t k = 0;
  for (unsigned i = 0; i < kHighHalf.size(); ++i) {
    if (kHighHalf[i] != 0) out[k++] = {kHighHalf[i], static_cast<unsigned char>(0x80 + i)};
  }
  std::sort(out.begin(), out.end(),
            [](const ReverseEntry& a, const ReverseEntry& b) { return a.codePoint < b.codePoint; });
  return out;
}
constexpr auto kReverse = BuildReverse();

char ByteOf(char32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<char>(0xC0 + (cp - 0x0410));
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), cp,
                             [](const ReverseEntry& e, char32_t v) { return e.codePoint < v; });
  if (it != kReverse.end() && it->codePoint == cp) return static_cast<char>(it->byte);
  return '?';
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // Every character of code page 1251 lies in the basic plane.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one well-formed UTF-8 sequence at the start of `in`; returns its length, or 0
// when the bytes there are no valid sequence (bad lead, missing or bad continuation,
// overlong form, surrogate, beyond U+10FFFF).
size_t DecodeUtf8(std::string_view in, char32_t& cp) {
  auto lead = static_cast<unsigned char>(in[0]);
  size_t len;
  char32_t min;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    len = 2, min = 0x80, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    len = 3, min = 0x800, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, cp = lead & 0x07;
  } else {
    return 0;
  }
  if (in.size() < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    auto b = static_cast<unsigned char>(in[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

struct CaseTables {
  std::array<unsigned char, 256> lower{};
  std::array<unsigned char, 256> upper{};
};

// Upper-case and lower-case bytes of the 1251 letters outside the two contiguous blocks.
constexpr std::array<std::pair<unsigned char, unsigned char>, 15> kCasePairs = {{
    {0x80, 0x90},  // Ђ ђ
    {0x81, 0x83},  // Ѓ ѓ
    {0x8A, 0x9A},  // Љ љ
    {0x8C, 0x9C},  // Њ њ
    {0x8D, 0x9D},  // Ќ ќ
    {0x8E, 0x9E},  // Ћ ћ
    {0x8F, 0x9F},  // Џ џ
    {0xA1, 0xA2},  // Ў ў
    {0xA3, 0xBC},  // Ј ј
    {0xA5, 0xB4},  // Ґ ґ
    {0xA8, 0xB8},  // Ё ё
    {0xAA, 0xBA},  // Є є
    {0xAF, 0xBF},  // Ї ї
    {0xB2, 0xB3},  // І і
    {0xBD, 0xBE},  // Ѕ ѕ
}};

constexpr CaseTables BuildCaseTables() {
  CaseTables t;
  for (unsigned i = 0; i < 256; ++i) t.lower[i] = t.upper[i] = static_cast<unsigned char>(i);
  auto pair = [&t](unsigned up, unsigned low) {
    t.lower[up] = static_cast<unsigned char>(low);
    t.upper[low] = static_cast<unsigned char>(up);
  };
  for (unsigned c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
  for (unsigned c = 0xC0; c <= 0xDF; ++c) pair(c, c + 32);
  for (auto [up, low] : kCasePairs) pair(up, low);
  return t;
}
constexpr CaseTables kCase = BuildCaseTables();

constexpr std::array<CharClass, 256> BuildClasses() {
  std::array<CharClass, 256> t{};
  for (auto& c : t) c = CharClass::Separator;
  for (unsigned c = 'A'; c <= 'Z'; ++c) t[c] = t[c + 32] = CharClass::Letter;
  for (unsigned c = 0xC0; c <= 0xFF; ++c) t[c] = CharClass::Letter;
  t[0xA8] = t[0xB8] = CharClass::Letter;  // Ё ё; the other letters of 0x80-0xBF separate
  for (unsigned c = '0'; c <= '9'; ++c) t[c] = CharClass::Digit;
  for (unsigned char c : std::string_view("!#$%()*+-./:<=>?@\\^_{}~")) t[c] = CharClass::Sign;
  return t;
}
constexpr auto kClasses = BuildClasses();

std::string MapBytes(std::string_view text, const std::array<unsigned char, 256>& table) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace

std::string Utf8ToCp1251(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t cp = 0;
    size_t len = DecodeUtf8(utf8, cp);
    // An invalid sequence costs one byte at a time, so each of its bytes becomes '?'.
    out += len == 0 ? '?' : ByteOf(cp);
    utf8.remove_prefix(len == 0 ? 1 : len);
  }
  return out;
}

std::string Cp1251ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
  return out;
}

char LowerChar1251(char c) {
  return static_cast<char>(kCase.lower[static_cast<unsigned char>(c)]);
}

char UpperChar1251(char c) {
  return static_cast<char>(kCase.upper[static_cast<unsigned char>(c)]);
}

std::string Lower1251(std::string_view text) {
  return MapBytes(text, kCase.lower);
}

void Lower1251Into(std::string_view text, char* out) {
  for (char c : text) *out++ = static_cast<char>(kCase.lower[static_cast<unsigned char>(c)]);
}

std::string Upper1251(std::string_view text) {
  return MapBytes(text, kCase.upper);
}

bool EqualsNoCase1251(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerChar1251(x) == LowerChar1251(y); });
}

CharClass ClassOf1251(unsigned char c) {
  return kClasses[c];
}

}  // namespace kestrix

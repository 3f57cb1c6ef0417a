/*
 * Answers which key types a character, which character a key gives, and how scan codes and virtual
 * keys pair up, all from constant tables. The two character layouts are built on first use; typing
 * keys are entered before control keys because the character-to-key direction keeps the first
 * entry it gets. After that they are only read, through the layout picked by the last four
 * characters of the id. Scan code lookups search one shared key list and do not depend on the
 * layout.
 */
#include "platform/sim/keyboard.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <string_view>

#include "base/cp1251.h"

namespace kestrix::sim {
namespace {

// The shift state sits above the virtual key's byte, so one int16_t carries both: Ctrl with 'A' is
// 0x200 | 0x41 = 0x241.
constexpr int16_t kShift = 0x100, kCtrl = 0x200;

struct KeyInfo {
  uint8_t vk;
  uint8_t scan;
};

// Listed so that the first entry of a scan code is the key MapVirtualKey type 1 answers:
// the navigation keys before the keypad digits that share their scan codes.
constexpr KeyInfo kKeys[] = {
    {0x08, 0x0E}, {0x09, 0x0F}, {0x0D, 0x1C}, {0x10, 0x2A}, {0x11, 0x1D}, {0x12, 0x38},
    {0x14, 0x3A}, {0x1B, 0x01}, {0x20, 0x39}, {0x21, 0x49}, {0x22, 0x51}, {0x23, 0x4F},
    {0x24, 0x47}, {0x25, 0x4B}, {0x26, 0x48}, {0x27, 0x4D}, {0x28, 0x50}, {0x2C, 0x54},
    {0x2D, 0x52}, {0x2E, 0x53}, {'0', 0x0B},  {'1', 0x02},  {'2', 0x03},  {'3', 0x04},
    {'4', 0x05},  {'5', 0x06},  {'6', 0x07},  {'7', 0x08},  {'8', 0x09},  {'9', 0x0A},
    {'A', 0x1E},  {'B', 0x30},  {'C', 0x2E},  {'D', 0x20},  {'E', 0x12},  {'F', 0x21},
    {'G', 0x22},  {'H', 0x23},  {'I', 0x17},  {'J', 0x24},  {'K', 0x25},  {'L', 0x26},
    {'M', 0x32},  {'N', 0x31},  {'O', 0x18},  {'P', 0x19},  {'Q', 0x10},  {'R', 0x13},
    {'S', 0x1F},  {'T', 0x14},  {'U', 0x16},  {'V', 0x2F},  {'W', 0x11},  {'X', 0x2D},
    {'Y', 0x15},  {'Z', 0x2C},  {0x5B, 0x5B}, {0x5C, 0x5C}, {0x5D, 0x5D}, {0xBA, 0x27},
    {0xBB, 0x0D}, {0xBC, 0x33}, {0xBD, 0x0C}, {0xBE, 0x34}, {0xBF, 0x35}, {0xC0, 0x29},
    {0xDB, 0x1A}, {0xDC, 0x2B}, {0xDD, 0x1B}, {0xDE, 0x28}, {0xE2, 0x56}, {0x60, 0x52},
    {0x61, 0x4F}, {0x62, 0x50}, {0x63, 0x51}, {0x64, 0x4B}, {0x65, 0x4C}, {0x66, 0x4D},
    {0x67, 0x47}, {0x68, 0x48}, {0x69, 0x49}, {0x6A, 0x37}, {0x6B, 0x4E}, {0x6D, 0x4A},
    {0x6E, 0x53}, {0x6F, 0x35}, {0x70, 0x3B}, {0x71, 0x3C}, {0x72, 0x3D}, {0x73, 0x3E},
    {0x74, 0x3F}, {0x75, 0x40}, {0x76, 0x41}, {0x77, 0x42}, {0x78, 0x43}, {0x79, 0x44},
    {0x7A, 0x57}, {0x7B, 0x58}, {0x90, 0x45}, {0x91, 0x46}, {0xA0, 0x2A}, {0xA1, 0x36},
    {0xA2, 0x1D}, {0xA3, 0x1D}, {0xA4, 0x38}, {0xA5, 0x38},
};

// A key of the typing area and the characters it gives without and with Shift
// (UTF-8 here, 1251 in the tables built from it).
struct TypingKey {
  uint8_t vk;
  const char* plain;
  const char* shifted;
};

// Order matters where two keys type the same character: 0xDC stands before 0xE2, so a backslash is
// answered as 0xDC. The US letters are not listed because BuildUs computes them.
constexpr TypingKey kUsPunctuation[] = {
    {'0', "0", ")"},   {'1', "1", "!"},   {'2', "2", "@"},  {'3', "3", "#"},   {'4', "4", "$"},
    {'5', "5", "%"},   {'6', "6", "^"},   {'7', "7", "&"},  {'8', "8", "*"},   {'9', "9", "("},
    {0xBA, ";", ":"},  {0xBB, "=", "+"},  {0xBC, ",", "<"}, {0xBD, "-", "_"},  {0xBE, ".", ">"},
    {0xBF, "/", "?"},  {0xC0, "`", "~"},  {0xDB, "[", "{"}, {0xDC, "\\", "|"}, {0xDD, "]", "}"},
    {0xDE, "'", "\""}, {0xE2, "\\", "|"},
};

// The Russian layout puts letters where the US one has most punctuation.
constexpr TypingKey kRuKeys[] = {
    {'0', "0", ")"},  {'1', "1", "!"},  {'2', "2", "\""}, {'3', "3", "№"},   {'4', "4", ";"},
    {'5', "5", "%"},  {'6', "6", ":"},  {'7', "7", "?"},  {'8', "8", "*"},   {'9', "9", "("},
    {0xBD, "-", "_"}, {0xBB, "=", "+"}, {0xBF, ".", ","}, {0xDC, "\\", "/"}, {0xE2, "\\", "/"},
    {'Q', "й", "Й"},  {'W', "ц", "Ц"},  {'E', "у", "У"},  {'R', "к", "К"},   {'T', "е", "Е"},
    {'Y', "н", "Н"},  {'U', "г", "Г"},  {'I', "ш", "Ш"},  {'O', "щ", "Щ"},   {'P', "з", "З"},
    {0xDB, "х", "Х"}, {0xDD, "ъ", "Ъ"}, {'A', "ф", "Ф"},  {'S', "ы", "Ы"},   {'D', "в", "В"},
    {'F', "а", "А"},  {'G', "п", "П"},  {'H', "р", "Р"},  {'J', "о", "О"},   {'K', "л", "Л"},
    {'L', "д", "Д"},  {0xBA, "ж", "Ж"}, {0xDE, "э", "Э"}, {'Z', "я", "Я"},   {'X', "ч", "Ч"},
    {'C', "с", "С"},  {'V', "м", "М"},  {'B', "и", "И"},  {'N', "т", "Т"},   {'M', "ь", "Ь"},
    {0xBC, "б", "Б"}, {0xBE, "ю", "Ю"}, {0xC0, "ё", "Ё"},
};

// In keyScan -1 means no key types the character; in keyChar 0 means the key has no character.
// Both arrays have 256 entries, so a byte can index them without a check.
struct Layout {
  std::array<int16_t, 256> keyScan;  // character to key
  std::array<uint8_t, 256> keyChar;  // key to its character for map type 2
};

// Keeps only the first byte, which suffices because each table string is one character and 1251 is
// a single-byte code page.
unsigned char Byte1251(const char* utf8) {
  return static_cast<unsigned char>(Utf8ToCp1251(utf8)[0]);
}

// Keys that type the same control characters in every layout; an entry already present
// wins, as the system finds the plain key before the Ctrl combination.
void AddControlKeys(Layout& l) {
  auto put = [&](unsigned char c, int16_t v) {
    if (l.keyScan[c] == -1) l.keyScan[c] = v;
  };
  put(' ', 0x20), put('\b', 0x08), put('\t', 0x09), put('\r', 0x0D), put(0x1B, 0x1B);
  put('\n', kCtrl | 0x0D);
  // Runs after the plain keys above, so codes 8, 9, 10 and 13 are already taken and Backspace is
  // not answered as Ctrl with 'H'. Of the rest, 1 becomes 0x241 and 26 becomes 0x25A.
  for (unsigned char c = 1; c <= 26; ++c) put(c, kCtrl | ('A' + c - 1));
  put(0x1C, kCtrl | 0xDC), put(0x1D, kCtrl | 0xDD);
  l.keyChar[0x08] = '\b', l.keyChar[0x09] = '\t', l.keyChar[0x0D] = '\r';
  l.keyChar[0x1B] = 0x1B, l.keyChar[0x20] = ' ';
  // Keypad keys are entered in this direction only, so the character '5' still leads to the digit
  // key of the typing area.
  for (int d = 0; d < 10; ++d) l.keyChar[0x60 + d] = static_cast<uint8_t>('0' + d);
  l.keyChar[0x6A] = '*', l.keyChar[0x6B] = '+', l.keyChar[0x6D] = '-';
  l.keyChar[0x6E] = '.', l.keyChar[0x6F] = '/';
}

void AddTypingKeys(Layout& l, const TypingKey* keys, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char plain = Byte1251(keys[i].plain), shifted = Byte1251(keys[i].shifted);
    // The first key listed for a character keeps it: in the Russian table '/' is the shifted
    // character of both 0xDC and 0xE2, and the answer is 0x1DC.
    if (l.keyScan[plain] == -1) l.keyScan[plain] = keys[i].vk;
    if (l.keyScan[shifted] == -1) l.keyScan[shifted] = static_cast<int16_t>(kShift | keys[i].vk);
    // Letters are reported upper-case, other keys by their unshifted character.
    bool letter = UpperChar1251(static_cast<char>(plain)) == static_cast<char>(shifted);
    // For '1' the upper-case form is still '1' and not '!', so the plain character is stored; for
    // "й" it is "Й", so the shifted one is.
    l.keyChar[keys[i].vk] = letter ? shifted : plain;
  }
}

Layout BuildUs() {
  Layout l;
  l.keyScan.fill(-1);
  l.keyChar.fill(0);
  // A Latin letter's virtual key equals its upper-case ASCII code, so 'b' gives 0x42 and 'B' gives
  // 0x142.
  for (char c = 'a'; c <= 'z'; ++c) {
    uint8_t vk = static_cast<uint8_t>(c - 'a' + 'A');
    l.keyScan[static_cast<unsigned char>(c)] = vk;
    l.keyScan[vk] = static_cast<int16_t>(kShift | vk);
    l.keyChar[vk] = vk;
  }
  AddTypingKeys(l, kUsPunctuation, std::size(kUsPunctuation));
  AddControlKeys(l);
  return l;
}

// Latin letters keep -1 here, since no key in the Russian table types them.
Layout BuildRu() {
  Layout l;
  l.keyScan.fill(-1);
  l.keyChar.fill(0);
  AddTypingKeys(l, kRuKeys, std::size(kRuKeys));
  AddControlKeys(l);
  return l;
}

const Layout& LayoutFor(const std::string& id) {
  static const Layout us = BuildUs();
  static const Layout ru = BuildRu();
  // Only the language part at the end decides, so "00000419" is compared as "0419". An id shorter
  // than four characters is compared whole, which keeps the subtraction from wrapping.
  std::string_view lang = std::string_view(id).substr(id.size() >= 4 ? id.size() - 4 : 0);
  return lang == "0419" ? ru : us;
}

uint32_t ScanOf(uint32_t vk) {
  for (const KeyInfo& k : kKeys) {
    if (k.vk == vk) return k.scan;
  }
  return 0;
}

// The first match wins, so the order of kKeys decides: 0x47 gives 0x24 and not the keypad's 0x67.
uint32_t KeyOfScan(uint32_t scan) {
  for (const KeyInfo& k : kKeys) {
    if (k.scan == scan) return k.vk;
  }
  return 0;
}

// Map type 3 tells the left and right modifier keys apart; the others give the generic key.
uint32_t SidedKeyOfScan(uint32_t scan) {
  switch (scan) {
    case 0x2A:
      return 0xA0;
    case 0x36:
      return 0xA1;
    case 0x1D:
      return 0xA2;
    case 0x38:
      return 0xA4;
    default:
      return KeyOfScan(scan);
  }
}

// Only 0x36 needs correcting, as its sole entry is 0xA1; for the other modifiers the generic key
// is listed before the sided ones.
uint32_t GenericKeyOfScan(uint32_t scan) {
  uint32_t vk = KeyOfScan(scan);
  return vk == 0xA1 ? 0x10 : vk;
}

}  // namespace

std::optional<std::string> NormalLayoutId(const std::string& id) {
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  if (id.size() != 8 || !std::all_of(id.begin(), id.end(), hex)) return std::nullopt;
  std::string out = id;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

int16_t KeyScanFor(const std::string& layout, char c) {
  // The cast keeps characters from 0x80 up from becoming negative indexes where char is signed.
  return LayoutFor(layout).keyScan[static_cast<unsigned char>(c)];
}

uint32_t MapKey(const std::string& layout, uint32_t code, uint32_t mapType) {
  // Keeps the keyChar index below within its 256 entries; larger codes map to nothing for every
  // map type.
  if (code > 0xFF) return 0;
  switch (mapType) {
    case 0:
      return ScanOf(code);
    case 1:
      return GenericKeyOfScan(code);
    case 2:
      return LayoutFor(layout).keyChar[code];
    case 3:
      return SidedKeyOfScan(code);
    default:
      return 0;
  }
}

}  // namespace kestrix::sim

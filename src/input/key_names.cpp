/*
 * Holds the table of key names and looks names up in it by a linear scan from row 0. The first
 * match wins, and its row number is returned with the value and kind, so the order of the rows is
 * part of the result and moving a row changes what callers receive.
 */
#include "input/key_names.h"

namespace kestrix {

namespace {

// Short forms that keep the table rows narrow. The kind matters even where values agree: "Escape"
// and "Esc" both hold 0x1B, but the first is a virtual key and the second a character.
constexpr KeyValueKind V = KeyValueKind::VirtualKey;
constexpr KeyValueKind C = KeyValueKind::Character;

// Bytes outside A to Z pass through unchanged, whatever the locale or code page.
char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII letters fold: no name holds any other letter.
bool SameNameNoCase(std::string_view a, std::string_view b) {
  // Equal lengths keep "F1" from matching the start of "F10" and let one index serve both names.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

// clang-format off
const std::array<KeyName, kKeyNameCount> KeyNames = {{
    {"F1", 0x70, V}, {"F2", 0x71, V}, {"F3", 0x72, V}, {"F4", 0x73, V}, {"F5", 0x74, V},
    {"F6", 0x75, V}, {"F7", 0x76, V}, {"F8", 0x77, V}, {"F9", 0x78, V}, {"F10", 0x79, V},
    {"F11", 0x7A, V}, {"F12", 0x7B, V},
    {"Up", 0x26, V}, {"Down", 0x28, V}, {"Left", 0x25, V}, {"Right", 0x27, V},
    {"Escape", 0x1B, V}, {"Tab", 0x09, V}, {"Insert", 0x2D, V}, {"Delete", 0x2E, V},
    {"Home", 0x24, V}, {"End", 0x23, V}, {"PageUp", 0x21, V}, {"PageDown", 0x22, V},
    {"PrintScreen", 0x2C, V}, {"Backspace", 0x08, V}, {"Enter", 0x0D, V}, {"Pause", 0x13, V},
    {"ScrollLock", 0x91, V},
    {"A", 'A', C}, {"B", 'B', C}, {"C", 'C', C}, {"D", 'D', C}, {"E", 'E', C}, {"F", 'F', C},
    {"G", 'G', C}, {"H", 'H', C}, {"I", 'I', C}, {"J", 'J', C}, {"K", 'K', C}, {"L", 'L', C},
    {"M", 'M', C}, {"N", 'N', C}, {"O", 'O', C}, {"P", 'P', C}, {"Q", 'Q', C}, {"R", 'R', C},
    {"S", 'S', C}, {"T", 'T', C}, {"U", 'U', C}, {"V", 'V', C}, {"W", 'W', C}, {"X", 'X', C},
    {"Y", 'Y', C}, {"Z", 'Z', C},
    {"1", '1', C}, {"2", '2', C}, {"3", '3', C}, {"4", '4', C}, {"5", '5', C}, {"6", '6', C},
    {"7", '7', C}, {"8", '8', C}, {"9", '9', C}, {"0", '0', C},
    {"num_/", 0x6F, V}, {"num_*", 0x6A, V}, {"num_-", 0x6D, V}, {"num_+", 0x6B, V},
    {"CapsLock", 0x14, V}, {"Spacebar", 0x20, V}, {"WindowsLeft", 0x5B, V},
    {"WindowsRight", 0x5C, V}, {"Applications", 0x5D, V},
    {"num_0", 0x60, V}, {"num_1", 0x61, V}, {"num_2", 0x62, V}, {"num_3", 0x63, V},
    {"num_4", 0x64, V}, {"num_5", 0x65, V}, {"num_6", 0x66, V}, {"num_7", 0x67, V},
    {"num_8", 0x68, V}, {"num_9", 0x69, V},
    {"num_Decimal", 0x6E, V}, {"NumLock", 0x90, V},
    {"`", '`', C}, {"-", '-', C}, {"=", '=', C}, {"\\", '\\', C}, {",", ',', C}, {".", '.', C},
    {"/", '/', C}, {";", ';', C}, {"'", '\'', C}, {"[", '[', C}, {"]", ']', C}, {"{", '{', C},
    {"}", '}', C},
    {"Esc", 0x1B, C}, {"Space", 0x20, C},
}};
// clang-format on

std::optional<KeyNameMatch> FindKeyName(std::string_view name) {
  // For example, "f1" stops at row 0 with 0x70, and "a" at row 29 with 'A', a character.
  for (int row = 0; row < kKeyNameCount; ++row) {
    const KeyName& k = KeyNames[static_cast<size_t>(row)];
    if (SameNameNoCase(k.name, name)) return KeyNameMatch{row, k.value, k.kind};
  }
  // An empty name ends here too, because no row has an empty name.
  return std::nullopt;
}

}  // namespace kestrix

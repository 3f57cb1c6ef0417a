#pragma once
// Text in code page 1251. The engine keeps every script text as std::string holding
// 1251 bytes, so lengths, positions and case mapping match the script language byte for
// byte; conversion to and from UTF-8 happens only at the edges (console, files names,
// window titles, the Qt interface, JSON scenarios and traces).
#include <string>
#include <string_view>

namespace kestrix {

// UTF-8 to code page 1251. A character that 1251 cannot hold, and every byte of an
// invalid UTF-8 sequence, becomes '?'.
std::string Utf8ToCp1251(std::string_view utf8);

// Code page 1251 to UTF-8. The one unassigned byte (0x98) becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view text);

// Case mapping for Latin (A-Z) and Cyrillic (А-Я, Ё and the other 1251 letters with a
// case pair: Ђ, Ѓ, Љ, Њ, Ќ, Ћ, Џ, Ў, Ј, Ґ, Є, Ї, І, Ѕ); other bytes are unchanged.
char LowerChar1251(char c);
char UpperChar1251(char c);
std::string Lower1251(std::string_view text);
// Lowers text into out, which holds at least as many characters.
void Lower1251Into(std::string_view text, char* out);
std::string Upper1251(std::string_view text);
bool EqualsNoCase1251(std::string_view a, std::string_view b);

// The classes of the characters that make up words of a script line.
enum class CharClass { Letter, Digit, Sign, Separator };
CharClass ClassOf1251(unsigned char c);

// Letters, digits and signs form words; everything else separates them. The double
// quote is a separator here (the word splitter keeps it inside words itself).
inline bool IsWordChar(unsigned char c) { return ClassOf1251(c) != CharClass::Separator; }

}  // namespace kestrix

#pragma once
// Numbered interface messages. Message n is entry (language base + n) of the chosen
// language's table; while no language is chosen (base 0) the built-in text is used.
// A number the chosen table lacks is taken from the English table, then from the
// built-in texts, so a composed message never loses a part.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace kestrix {

inline constexpr uint16_t kLanguageBuiltIn = 0;
inline constexpr uint16_t kLanguageEnglish = 1000;
inline constexpr uint16_t kLanguageRussian = 2000;
inline constexpr uint16_t kLanguagePortuguese = 3000;
inline constexpr uint16_t kLanguageBelarusian = 4000;
inline constexpr uint16_t kLanguageGerman = 5000;
inline constexpr uint16_t kLanguageUkrainian = 7000;

class MessageCatalog {
 public:
  // Message n in the current language, in code page 1251 (what the engine works in).
  // Letters 1251 cannot hold (German umlauts, Portuguese accents) are spelt out in
  // plain Latin letters. "" only when no table and no built-in text has the number.
  static std::string Text(int n);
  // The same message in UTF-8 with every letter as written, for the Qt interface.
  static std::string Utf8Text(int n);
  static uint16_t LanguageBase();
  static void SetLanguageBase(uint16_t base);
  // Adds or replaces entries of a language table (texts in UTF-8 as in the sources).
  static void AddTexts(uint16_t base, const std::map<int, std::string>& utf8Texts);
  // The language base for a code such as "en", "ru" or "" (built-in); -1 when unknown.
  static int BaseForCode(const std::string& code);
};

// UTF-8 to code page 1251 with the Latin letters 1251 lacks spelt out ("ä" as "ae",
// "ß" as "ss", "ç" as "c", "ã" as "a"), so German and Portuguese texts stay readable.
std::string Utf8ToCp1251Spelt(std::string_view utf8);

}  // namespace kestrix

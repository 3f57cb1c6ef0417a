#pragma once
// Numbered interface messages. Message n is entry (language base + n) of the chosen
// language's table; while no language is chosen (base 0) the built-in text is used.
// Texts are code page 1251.
#include <cstdint>
#include <map>
#include <string>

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
  // Message n in the current language; an absent entry reads as "".
  static std::string Text(int n);
  static uint16_t LanguageBase();
  static void SetLanguageBase(uint16_t base);
  // Adds or replaces entries of a language table (texts in UTF-8 as in the sources).
  static void AddTexts(uint16_t base, const std::map<int, std::string>& utf8Texts);
  // The language base for a code such as "en", "ru" or "" (built-in); -1 when unknown.
  static int BaseForCode(const std::string& code);
};

}  // namespace kestrix

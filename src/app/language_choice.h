#pragma once
// The interface language as the language menu knows it: each item has a tag (the
// system's primary language identifier), a table base and the value the settings store.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrix {

inline constexpr int kLanguageTagDefault = 0;
inline constexpr int kLanguageTagEnglish = 9;
inline constexpr int kLanguageTagRussian = 25;
inline constexpr int kLanguageTagPortuguese = 22;
inline constexpr int kLanguageTagBelarusian = 35;
inline constexpr int kLanguageTagGerman = 7;
inline constexpr int kLanguageTagUkrainian = 34;

// The table of a menu item's tag; any tag that names no language is English.
uint16_t LanguageBaseForTag(int tag);
// The code ("en", "ru", ...) of a tag, "" for Default.
std::string LanguageCodeForTag(int tag);

// The settings' "Language" value that restores the item next time: 1 Default, 2
// Russian, 4 English, 8 Portuguese, and 16 Belarusian, 32 German, 64 Ukrainian (values the
// older sum of flags never produced).
int StoredLanguageForTag(int tag);

// The item to choose at start-up for a stored value: 99 (absent) is Russian when the
// user's language (`userLocale`, as LC_ALL or LANG give it) is Russian, else English.
// Other values choose nothing: the built-in texts stay.
std::optional<int> LanguageTagAtStart(int stored, std::string_view userLocale);

}  // namespace kestrix

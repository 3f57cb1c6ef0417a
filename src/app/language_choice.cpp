#include "app/language_choice.h"

#include "base/message_catalog.h"

namespace kestrix {

namespace {

struct LanguageItem {
  int tag;
  uint16_t base;
  const char* code;
  int stored;
};

constexpr LanguageItem kItems[] = {
    {kLanguageTagEnglish, kLanguageEnglish, "en", 4},
    {kLanguageTagRussian, kLanguageRussian, "ru", 2},
    {kLanguageTagPortuguese, kLanguagePortuguese, "pt", 8},
    {kLanguageTagBelarusian, kLanguageBelarusian, "be", 16},
    {kLanguageTagGerman, kLanguageGerman, "de", 32},
    {kLanguageTagUkrainian, kLanguageUkrainian, "uk", 64},
};

const LanguageItem& ItemForTag(int tag) {
  for (const LanguageItem& item : kItems) {
    if (item.tag == tag) return item;
  }
  return kItems[0];
}

}  // namespace

uint16_t LanguageBaseForTag(int tag) {
  return ItemForTag(tag).base;
}

std::string LanguageCodeForTag(int tag) {
  return tag == kLanguageTagDefault ? std::string() : ItemForTag(tag).code;
}

int StoredLanguageForTag(int tag) {
  return tag == kLanguageTagDefault ? 1 : ItemForTag(tag).stored;
}

std::optional<int> LanguageTagAtStart(int stored, std::string_view userLocale) {
  if (stored == 99) {
    return userLocale.substr(0, 2) == "ru" ? kLanguageTagRussian : kLanguageTagEnglish;
  }
  for (const LanguageItem& item : kItems) {
    if (item.stored == stored) return item.tag;
  }
  return std::nullopt;
}

}  // namespace kestrix

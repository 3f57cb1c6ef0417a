#include "base/message_catalog.h"

#include <array>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "base/cp1251.h"
#include "base/message_texts.h"

namespace kestrix {
namespace {

struct Entry {
  std::string utf8;
  std::string cp1251;
};

// Every table lives in one map keyed by entry number (base + n); the built-in texts are
// the table of base 0. Texts are converted to 1251 once, when added.
class Tables {
 public:
  Tables() {
    for (const auto& t : detail::BuiltInMessageTexts()) Put(kLanguageBuiltIn + t.number, t.utf8);
    for (const auto& table : detail::LanguageTables()) {
      for (const auto& t : table.texts) Put(table.base + t.number, t.utf8);
    }
  }

  // The first non-empty text of the entries n of the given bases, in order.
  template <size_t N>
  std::string First(const std::array<int, N>& bases, int n, bool utf8) const {
    std::shared_lock lock(mutex_);
    for (int base : bases) {
      auto it = entries_.find(base + n);
      if (it == entries_.end()) continue;
      const std::string& text = utf8 ? it->second.utf8 : it->second.cp1251;
      if (!text.empty()) return text;
    }
    return std::string();
  }

  void Add(uint16_t base, const std::map<int, std::string>& utf8Texts) {
    std::unique_lock lock(mutex_);
    for (const auto& [n, text] : utf8Texts) Put(base + n, text);
  }

 private:
  void Put(int entry, std::string_view utf8) {
    entries_[entry] = Entry{std::string(utf8), Utf8ToCp1251Spelt(utf8)};
  }

  mutable std::shared_mutex mutex_;
  std::unordered_map<int, Entry> entries_;
};

// Built on first use; the initialisation of a local static is thread-safe.
Tables& TheTables() {
  static Tables tables;
  return tables;
}

std::atomic<uint16_t> languageBase{kLanguageBuiltIn};

// Tables lie 1000 entries apart, so a number outside 0-999 would read another table.
std::string Lookup(int n, bool utf8) {
  if (n < 0 || n >= 1000) return std::string();
  const int base = MessageCatalog::LanguageBase();
  if (base == kLanguageBuiltIn) {
    return TheTables().First(std::array<int, 2>{kLanguageBuiltIn, kLanguageEnglish}, n, utf8);
  }
  return TheTables().First(std::array<int, 3>{base, kLanguageEnglish, kLanguageBuiltIn}, n, utf8);
}

struct Spelling {
  std::string_view letter;
  std::string_view plain;
};

// Latin letters of the German and Portuguese tables that code page 1251 has no byte for.
constexpr Spelling kSpellings[] = {
    {"ä", "ae"}, {"ö", "oe"}, {"ü", "ue"}, {"Ä", "Ae"}, {"Ö", "Oe"}, {"Ü", "Ue"}, {"ß", "ss"},
    {"á", "a"},  {"à", "a"},  {"â", "a"},  {"ã", "a"},  {"Á", "A"},  {"À", "A"},  {"Â", "A"},
    {"Ã", "A"},  {"é", "e"},  {"ê", "e"},  {"É", "E"},  {"Ê", "E"},  {"í", "i"},  {"Í", "I"},
    {"ó", "o"},  {"ô", "o"},  {"õ", "o"},  {"Ó", "O"},  {"Ô", "O"},  {"Õ", "O"},  {"ú", "u"},
    {"Ú", "U"},  {"ç", "c"},  {"Ç", "C"},
};

}  // namespace

std::string Utf8ToCp1251Spelt(std::string_view utf8) {
  std::string plain;
  plain.reserve(utf8.size());
  while (!utf8.empty()) {
    bool spelt = false;
    // Every letter of the table is two bytes that start with 0xC3.
    if (static_cast<unsigned char>(utf8[0]) == 0xC3 && utf8.size() >= 2) {
      for (const Spelling& s : kSpellings) {
        if (utf8.substr(0, 2) == s.letter) {
          plain += s.plain;
          utf8.remove_prefix(2);
          spelt = true;
          break;
        }
      }
    }
    if (!spelt) {
      plain += utf8[0];
      utf8.remove_prefix(1);
    }
  }
  return Utf8ToCp1251(plain);
}

std::string MessageCatalog::Text(int n) {
  return Lookup(n, false);
}

std::string MessageCatalog::Utf8Text(int n) {
  return Lookup(n, true);
}

uint16_t MessageCatalog::LanguageBase() {
  return languageBase.load(std::memory_order_relaxed);
}

void MessageCatalog::SetLanguageBase(uint16_t base) {
  languageBase.store(base, std::memory_order_relaxed);
}

void MessageCatalog::AddTexts(uint16_t base, const std::map<int, std::string>& utf8Texts) {
  TheTables().Add(base, utf8Texts);
}

int MessageCatalog::BaseForCode(const std::string& code) {
  static const std::map<std::string, int, std::less<>> kBases = {
      {"", kLanguageBuiltIn},   {"builtin", kLanguageBuiltIn}, {"en", kLanguageEnglish},
      {"ru", kLanguageRussian}, {"pt", kLanguagePortuguese},   {"be", kLanguageBelarusian},
      {"de", kLanguageGerman},  {"uk", kLanguageUkrainian},
  };
  auto it = kBases.find(Lower1251(code));
  return it == kBases.end() ? -1 : it->second;
}

}  // namespace kestrix

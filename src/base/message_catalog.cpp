#include "base/message_catalog.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "base/cp1251.h"
#include "base/message_texts.h"

namespace kestrix {
namespace {

// Every table lives in one map keyed by entry number (base + n); the built-in texts are
// the table of base 0. Texts are held in code page 1251, converted once when added.
class Tables {
 public:
  Tables() {
    for (const auto& t : detail::BuiltInMessageTexts()) Put(kLanguageBuiltIn + t.number, t.utf8);
    for (const auto& t : detail::EnglishMessageTexts()) Put(kLanguageEnglish + t.number, t.utf8);
  }

  std::string Get(int entry) const {
    std::shared_lock lock(mutex_);
    auto it = entries_.find(entry);
    return it == entries_.end() ? std::string() : it->second;
  }

  void Add(uint16_t base, const std::map<int, std::string>& utf8Texts) {
    std::unique_lock lock(mutex_);
    for (const auto& [n, text] : utf8Texts) Put(base + n, text);
  }

 private:
  void Put(int entry, std::string_view utf8) { entries_[entry] = Utf8ToCp1251(utf8); }

  mutable std::shared_mutex mutex_;
  std::unordered_map<int, std::string> entries_;
};

// Built on first use; the initialisation of a local static is thread-safe.
Tables& TheTables() {
  static Tables tables;
  return tables;
}

std::atomic<uint16_t> languageBase{kLanguageBuiltIn};

}  // namespace

// Tables lie 1000 entries apart, so a number outside 0-999 would read another table.
std::string MessageCatalog::Text(int n) {
  if (n < 0 || n >= 1000) return std::string();
  return TheTables().Get(LanguageBase() + n);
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

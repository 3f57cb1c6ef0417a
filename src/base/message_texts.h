#pragma once
// The texts the program carries in its sources: the built-in (Russian) messages and the
// six language tables (base/lang/*.inc, one UTF-8 file per language). Only the message
// catalog and the tests of the tables read them; everyone else asks the catalog.
#include <cstdint>
#include <span>
#include <string_view>

namespace kestrix::detail {

struct MessageText {
  int number;
  std::string_view utf8;
};

struct LanguageTable {
  uint16_t base;
  const char* code;
  std::span<const MessageText> texts;
};

std::span<const MessageText> BuiltInMessageTexts();
std::span<const MessageText> EnglishMessageTexts();
// The six tables in base order: English, Russian, Portuguese, Belarusian, German, Ukrainian.
std::span<const LanguageTable> LanguageTables();

}  // namespace kestrix::detail

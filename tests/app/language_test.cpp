// The language choice (what is restored and stored) and the control table against the six
// language tables.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "app/language_choice.h"
#include "app/language_controls.h"
#include "app/settings_apply.h"
#include "base/message_catalog.h"
#include "base/message_texts.h"

namespace kestrix {
namespace {

// Counts UTF-8 characters, not bytes: a caption's room is in characters.
size_t Characters(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(LanguageChoice, EachItemIsRestoredFromWhatItStores) {
  for (int tag : {kLanguageTagEnglish, kLanguageTagRussian, kLanguageTagPortuguese,
                  kLanguageTagBelarusian, kLanguageTagGerman, kLanguageTagUkrainian}) {
    const int stored = StoredLanguageForTag(tag);
    EXPECT_EQ(LanguageTagAtStart(stored, "C"), tag) << tag;
    EXPECT_EQ(LanguageTagAtStart(stored, "ru_RU.UTF-8"), tag) << tag;
    EXPECT_EQ(MessageCatalog::BaseForCode(LanguageCodeForTag(tag)), LanguageBaseForTag(tag));
  }
}

TEST(LanguageChoice, StoredValuesAndTheChoiceAtStart) {
  struct Case {
    int stored;
    const char* locale;
    std::optional<int> tag;
    const char* code;  // what kestrix-run takes from the same value
  };
  const Case cases[] = {
      {99, "ru_RU.UTF-8", kLanguageTagRussian, "ru"},
      {99, "de_DE.UTF-8", kLanguageTagEnglish, "en"},
      {99, "", kLanguageTagEnglish, "en"},
      {2, "C", kLanguageTagRussian, "ru"},
      {4, "ru_RU", kLanguageTagEnglish, "en"},
      {8, "C", kLanguageTagPortuguese, "pt"},
      {16, "C", kLanguageTagBelarusian, "be"},
      {32, "C", kLanguageTagGerman, "de"},
      {64, "C", kLanguageTagUkrainian, "uk"},
      // Default, and the value older files wrote for Belarusian, German and Ukrainian.
      {1, "ru_RU", std::nullopt, ""},
      {0, "ru_RU", std::nullopt, ""},
      {6, "C", std::nullopt, ""},
      {-4, "C", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LanguageTagAtStart(c.stored, c.locale), c.tag) << c.stored << " " << c.locale;
    EXPECT_EQ(LanguageCodeFromSettings(c.stored, c.locale), c.code) << c.stored;
  }
  EXPECT_EQ(StoredLanguageForTag(kLanguageTagDefault), 1);
  EXPECT_EQ(StoredLanguageForTag(kLanguageTagRussian), 2);
  EXPECT_EQ(StoredLanguageForTag(kLanguageTagEnglish), 4);
  EXPECT_EQ(StoredLanguageForTag(kLanguageTagPortuguese), 8);
  // A tag that names no language is English.
  EXPECT_EQ(LanguageBaseForTag(12), kLanguageEnglish);
}

TEST(LanguageControlTable, EveryRowFindsItsTextsInEveryLanguage) {
  for (const detail::LanguageTable& table : detail::LanguageTables()) {
    std::set<int> numbers;
    for (const auto& t : table.texts) numbers.insert(t.number);
    for (const ControlText& row : LanguageControlTable()) {
      for (int i = 0; i < row.count; ++i) {
        EXPECT_TRUE(numbers.count(row.number + i)) << table.code << " " << row.target;
      }
      if (row.second != 0) {
        EXPECT_TRUE(numbers.count(row.second)) << table.code << " " << row.target;
      }
    }
  }
}

TEST(LanguageControlTable, NoControlGetsTwoTextsForOneProperty) {
  std::set<std::pair<std::string_view, ControlProperty>> seen;
  for (const ControlText& row : LanguageControlTable()) {
    EXPECT_TRUE(seen.emplace(row.target, row.property).second) << row.target;
  }
}

TEST(LanguageControlTable, CaptionsFitTheirControlsInEveryLanguage) {
  const uint16_t before = MessageCatalog::LanguageBase();
  for (const detail::LanguageTable& table : detail::LanguageTables()) {
    MessageCatalog::SetLanguageBase(table.base);
    for (const ControlText& row : LanguageControlTable()) {
      if (row.maxLength == 0) continue;
      const std::string text = ComposeControlText(row, MessageCatalog::Utf8Text);
      EXPECT_LE(Characters(text), static_cast<size_t>(row.maxLength))
          << table.code << " " << row.target << ": " << text;
    }
  }
  MessageCatalog::SetLanguageBase(before);
}

// The composed rows, in English and Russian.
TEST(LanguageControlTable, ComposedRows) {
  std::map<std::string_view, const ControlText*> byTarget;
  for (const ControlText& row : LanguageControlTable()) {
    if (row.property == ControlProperty::Caption) byTarget[row.target] = &row;
  }
  struct Case {
    const char* target;
    const char* english;
    const char* russian;
  };
  const Case cases[] = {
      {"miM", "send <key [delay]> | <text>", "send <клавиша [пауза]> | <текст>"},
      {"miPost", "post <key [delay]> | <text>", "post <клавиша [пауза]> | <текст>"},
      {"misend217", "send217 <key [delay]> | <text>", "send217 <клавиша [пауза]> | <текст>"},
      {"miExec", "exec <filename> [parameters]", "exec <имя файла> [параметры]"},
      {"miExecAndWait", "ExecAndWait <filename> [parameters]",
       "ExecAndWait <имя файла> [параметры]"},
      {"miScriptHelp", "Help, History", "Справка, История развития программы"},
      {"miShowRuningScriptOnTaskbar", "Indicate running scripts on taskbar",
       "Отображать запущенные скрипты на панели задач"},
      {"mnCom/set <имя> <знач.>  [<зн.оп.> <знач.>]", "set #<name> <var> [<operation> <var>]",
       "set #<имя> <знач.>[<зн.оп.> <знач.>]"},
      {"miTabClear", "Clear", "Очистить"},
      {"miClesrLO", "Clear", "Очистить"},
      {"N8", "Settings", "Настройки"},
      {"miOptions", "Settings", "Настройки"},
      {"tsGeneral", "General", "Общее"},
      {"bFindNext", "Next", "Найти далее"},
  };
  const uint16_t before = MessageCatalog::LanguageBase();
  for (const Case& c : cases) {
    ASSERT_TRUE(byTarget.count(c.target)) << c.target;
    MessageCatalog::SetLanguageBase(kLanguageEnglish);
    EXPECT_EQ(ComposeControlText(*byTarget[c.target], MessageCatalog::Utf8Text), c.english);
    MessageCatalog::SetLanguageBase(kLanguageRussian);
    EXPECT_EQ(ComposeControlText(*byTarget[c.target], MessageCatalog::Utf8Text), c.russian);
  }
  MessageCatalog::SetLanguageBase(before);
}

TEST(LanguageControlTable, TheClickTypeBoxesGetFourItems) {
  int boxes = 0;
  for (const ControlText& row : LanguageControlTable()) {
    if (row.property != ControlProperty::Items) continue;
    ++boxes;
    EXPECT_EQ(row.number, 316) << row.target;
    EXPECT_EQ(row.count, 4) << row.target;
  }
  EXPECT_EQ(boxes, 6);
}

}  // namespace
}  // namespace kestrix

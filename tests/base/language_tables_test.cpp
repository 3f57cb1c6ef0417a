// The six language tables against one another: each is whole, and every text keeps the
// shape the program relies on when it joins texts or inserts a template.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "base/message_catalog.h"
#include "base/message_texts.h"

namespace kestrix {
namespace {

using detail::LanguageTable;
using detail::LanguageTables;

std::map<int, std::string_view> ByNumber(const LanguageTable& table) {
  std::map<int, std::string_view> out;
  for (const auto& t : table.texts) EXPECT_TRUE(out.emplace(t.number, t.utf8).second) << t.number;
  return out;
}

const LanguageTable& English() {
  return LanguageTables().front();
}

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A quote between two letters is an apostrophe ("Can't"); the others open or close a
// quoted part, and an odd number of them waits for the text it is joined with.
bool QuoteWaitsForPartner(std::string_view t) {
  int quotes = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '\'' && t[i] != '"') continue;
    bool apostrophe = i > 0 && i + 1 < t.size() && (IsAsciiLetter(t[i - 1]) || t[i - 1] < 0) &&
                      (IsAsciiLetter(t[i + 1]) || t[i + 1] < 0);
    if (!apostrophe) ++quotes;
  }
  return quotes % 2 == 1;
}

// The blanks, brackets, colons (and a lone quote) at each end of a text: what a joined
// message would lose or double if a translation changed them.
std::pair<std::string, std::string> Edges(std::string_view t) {
  std::string edge = " ()[]:";
  if (QuoteWaitsForPartner(t)) edge += "'\"";
  size_t first = t.find_first_not_of(edge);
  if (first == std::string_view::npos) return {std::string(t), std::string(t)};
  size_t last = t.find_last_not_of(edge);
  return {std::string(t.substr(0, first)), std::string(t.substr(last + 1))};
}

size_t Count(std::string_view t, char c) {
  return static_cast<size_t>(std::count(t.begin(), t.end(), c));
}

// The template signs in order: a translation changes only the words between them.
std::string TemplateSigns(std::string_view t) {
  std::string out;
  for (char c : t) {
    if (std::string_view("<>[]|{}").find(c) != std::string_view::npos) out += c;
  }
  return out;
}

bool IsCommandTemplate(std::string_view english) {
  return english.find_first_of("<[") != std::string_view::npos && !english.empty() &&
         english[0] != ' ' && english.find(' ') != std::string_view::npos &&
         IsAsciiLetter(english[0]) && english.find("|*") == std::string_view::npos;
}

TEST(LanguageTables, SixTablesInBaseOrder) {
  const std::pair<uint16_t, std::string_view> expected[] = {
      {kLanguageEnglish, "en"},    {kLanguageRussian, "ru"}, {kLanguagePortuguese, "pt"},
      {kLanguageBelarusian, "be"}, {kLanguageGerman, "de"},  {kLanguageUkrainian, "uk"},
  };
  ASSERT_EQ(LanguageTables().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(LanguageTables()[i].base, expected[i].first);
    EXPECT_EQ(LanguageTables()[i].code, expected[i].second);
    EXPECT_EQ(MessageCatalog::BaseForCode(LanguageTables()[i].code), expected[i].first);
  }
}

// Every number of the English table has a text in every other table, and no table has a
// number English lacks (it would show only in that language).
TEST(LanguageTables, EveryTableHasEveryNumberWithAText) {
  const auto english = ByNumber(English());
  for (const LanguageTable& table : LanguageTables()) {
    const auto texts = ByNumber(table);
    for (const auto& [n, text] : english) {
      auto it = texts.find(n);
      ASSERT_NE(it, texts.end()) << table.code << " lacks " << n;
      EXPECT_FALSE(it->second.empty()) << table.code << " " << n;
    }
    for (const auto& [n, text] : texts) EXPECT_TRUE(english.count(n)) << table.code << " " << n;
  }
}

// The messages the program composes or shows on their own, from every subsystem.
TEST(LanguageTables, TheNumbersTheProgramUsesAreThere) {
  std::set<int> used = {238, 250, 252, 290, 300, 316, 317, 318, 319, 337, 350, 423, 489, 493,
                        498, 515, 1,   2,   6,   8,   9,   10,  21,  22,  34,  184, 188, 214};
  for (int n = 400; n <= 479; ++n) {
    if (n != 464 && n != 469) used.insert(n);
  }
  for (int n = 500; n <= 504; ++n) used.insert(n);
  const auto english = ByNumber(English());
  for (int n : used) EXPECT_TRUE(english.count(n)) << n;
  EXPECT_FALSE(english.count(464));
  EXPECT_FALSE(english.count(469));
}

TEST(LanguageTables, TranslationsKeepTheShapeOfTheEnglishText) {
  const auto english = ByNumber(English());
  for (const LanguageTable& table : LanguageTables()) {
    for (const auto& [n, text] : ByNumber(table)) {
      auto it = english.find(n);
      if (it == english.end()) continue;
      const std::string_view en = it->second;
      EXPECT_EQ(Edges(text), Edges(en)) << table.code << " " << n << ": " << text;
      EXPECT_EQ(Count(text, '\n'), Count(en, '\n')) << table.code << " " << n;
      EXPECT_EQ(Count(text, '\r'), Count(en, '\r')) << table.code << " " << n;
      EXPECT_EQ(Count(text, '|'), Count(en, '|')) << table.code << " " << n;
      EXPECT_EQ(Count(text, '*'), Count(en, '*')) << table.code << " " << n;
      // Texts pass through the 255-character message cut.
      EXPECT_LE(text.size(), 255u * 2) << table.code << " " << n;
      if (IsCommandTemplate(en)) {
        EXPECT_EQ(text.substr(0, text.find(' ')), en.substr(0, en.find(' ')))
            << table.code << " " << n << ": the command word stays as the language spells it";
        EXPECT_EQ(TemplateSigns(text), TemplateSigns(en)) << table.code << " " << n << ": " << text;
      }
    }
  }
}

// The checks above must see the faults they look for.
TEST(LanguageTables, ShapeChecksSeeTheirFaults) {
  EXPECT_NE(Edges("Label '"), Edges("Label"));
  EXPECT_NE(Edges("): Error"), Edges(": Error"));
  EXPECT_NE(Edges("File "), Edges("File"));
  EXPECT_EQ(Edges("Can't find ')'"), Edges("Es fehlt ')'"));
  EXPECT_EQ(Edges("'Transparent' hot keys"), Edges("Teclas 'transparentes'"));
  EXPECT_NE(TemplateSigns("set #<name> <var> [<operation> <var>]"),
            TemplateSigns("set #<name> <var> <operation> <var>"));
  EXPECT_TRUE(IsCommandTemplate("wait <number>"));
  EXPECT_FALSE(IsCommandTemplate(" <filename> [parameters]"));
  EXPECT_FALSE(IsCommandTemplate("Table files (*.tbl)|*.tbl|All files (*.*)|*.*"));
}

}  // namespace
}  // namespace kestrix

#include "base/message_catalog.h"

#include <gtest/gtest.h>

#include "base/cp1251.h"

namespace kestrix {
namespace {

// The language base is program-wide; every test starts and ends with the built-in texts.
class MessageCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override { MessageCatalog::SetLanguageBase(kLanguageBuiltIn); }
  void TearDown() override { MessageCatalog::SetLanguageBase(kLanguageBuiltIn); }

  // Selects the base and then reads, so one expression can compare two languages. The base stays
  // selected after the return.
  static std::string In(uint16_t base, int n) {
    MessageCatalog::SetLanguageBase(base);
    return MessageCatalog::Text(n);
  }
};

TEST_F(MessageCatalogTest, BuiltInAndEnglishTexts) {
  struct Case {
    int n;
    const char* builtIn;
    const char* english;
  };
  const Case cases[] = {
      {408, "Ошибка в параметрах командной строки (", "Error in command line parameters ("},
      {409, "Имя", "Name"},
      {410, "Значение", "Value"},
      {412,
       "Не могу найти рабочее окно, попробуйте указать его принудительно:\nУстановите курсор "
       "мыши над окном и нажмите ",
       "Can't find work window, try to point it manually.\nSet mouse pointer under window and "
       "press "},
      {425, "Неправильно указана задержка между строк.", "Wrong delay specified between lines"},
      {439, "Выбран язык по умолчанию.\rНеобходим перезапуск.",
       "Default language selected.\nPlease, restart application."},
      {440, "Не могу найти конец цикла: \"End_While\", проверьте скрипт",
       "Can't find end of While 'End_While', check the script"},
      {455, "' не найдена, проверьте скрипт", "' not found, check the script"},
      {479, "): Ошибка! Проверьте правильность скрипта! ", "): Error, check the script!"},
      {489, "Процедура", "Procedure"},
      {498, "Не могу найти '', проверьте скрипт", "Can't find '', check the script"},
  };
  for (const auto& c : cases) {
    // The expected text is UTF-8 in this source, so it is converted before the comparison. The
    // English texts are plain ASCII and need no conversion.
    EXPECT_EQ(In(kLanguageBuiltIn, c.n), Utf8ToCp1251(c.builtIn)) << c.n;
    EXPECT_EQ(In(kLanguageEnglish, c.n), c.english) << c.n;
  }
}

TEST_F(MessageCatalogTest, TextsAreCodePage1251) {
  // Three letters give three bytes here, where UTF-8 would take six.
  EXPECT_EQ(In(kLanguageBuiltIn, 409), "\xC8\xEC\xFF");  // Имя
}

TEST_F(MessageCatalogTest, EveryMessageFrom400To479IsPresentExceptTheTwoEmptyOnes) {
  for (uint16_t base : {kLanguageBuiltIn, kLanguageEnglish}) {
    for (int n = 400; n <= 479; ++n) {
      // Compared for equality, so a text that turns up under 464 or 469 fails the test just as a
      // missing one elsewhere does.
      bool empty = n == 464 || n == 469;
      EXPECT_EQ(In(base, n).empty(), empty) << "base " << base << " message " << n;
    }
  }
}

// A number a table lacks is taken from English, then from the built-in texts; only a
// number no table has reads as empty.
TEST_F(MessageCatalogTest, MissingEntriesFallBackToEnglishThenToBuiltIn) {
  MessageCatalog::AddTexts(kLanguageBuiltIn, {{990, "Встроенный"}});
  MessageCatalog::AddTexts(kLanguageEnglish, {{991, "Only English"}});
  EXPECT_EQ(In(kLanguageGerman, 990), Utf8ToCp1251("Встроенный"));
  EXPECT_EQ(In(kLanguageGerman, 991), "Only English");
  EXPECT_EQ(In(kLanguageBuiltIn, 991), "Only English");
  EXPECT_EQ(In(kLanguageUkrainian, 992), "");
  EXPECT_EQ(In(kLanguageBuiltIn, 464), "");
  EXPECT_EQ(In(kLanguageBuiltIn, -1), "");
  // A number past the table's range must not reach into the next table.
  EXPECT_EQ(In(kLanguageBuiltIn, 1425), "");
}

// The engine works in 1251, which has no Latin letters with marks: they are spelt out,
// while the interface gets the text as written.
TEST_F(MessageCatalogTest, LettersThatCodePage1251LacksAreSpeltOut) {
  EXPECT_EQ(In(kLanguageGerman, 418), "Skript kann nicht geladen werden");
  EXPECT_EQ(In(kLanguageGerman, 407), "Aenderungen konnten nicht gespeichert werden in Datei ");
  EXPECT_EQ(MessageCatalog::Utf8Text(407), "Änderungen konnten nicht gespeichert werden in Datei ");
  EXPECT_EQ(In(kLanguagePortuguese, 432), "Nao foi possivel determinar o tipo de formulario.");
  EXPECT_EQ(In(kLanguageUkrainian, 409), Utf8ToCp1251("Ім'я"));
  EXPECT_EQ(Utf8ToCp1251Spelt("Straße, ação, ÜBER"), "Strasse, acao, UeBER");
}

TEST_F(MessageCatalogTest, AddedTextsAreConvertedAndReplaceOldOnes) {
  MessageCatalog::AddTexts(kLanguageRussian, {{900, "Проба"}, {901, "x"}});
  // The second call replaces 901 only; 900 from the first call must survive it.
  MessageCatalog::AddTexts(kLanguageRussian, {{901, "Ёж"}});
  EXPECT_EQ(In(kLanguageRussian, 900), "\xCF\xF0\xEE\xE1\xE0");
  EXPECT_EQ(In(kLanguageRussian, 901), "\xA8\xE6");
  EXPECT_EQ(In(kLanguageEnglish, 900), "");
  // The last In call chose English, and the getter reports that base.
  EXPECT_EQ(MessageCatalog::LanguageBase(), kLanguageEnglish);
}

TEST(MessageCatalogCodes, BaseForCode) {
  struct Case {
    const char* code;
    int base;
  };
  // Case does not matter, but the whole code must match: "eng" and "en " with a trailing space
  // give -1, the answer for an unknown code.
  const Case cases[] = {
      {"", 0},      {"builtin", 0}, {"en", 1000}, {"ru", 2000}, {"pt", 3000}, {"be", 4000},
      {"de", 5000}, {"uk", 7000},   {"EN", 1000}, {"fr", -1},   {"eng", -1},  {"en ", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageCatalog::BaseForCode(c.code), c.base) << c.code;
}

}  // namespace
}  // namespace kestrix

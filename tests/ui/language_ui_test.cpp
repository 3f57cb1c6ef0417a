// The interface languages in the real main window: the choice at start-up, the language
// menu, what survives a restart, and the texts the window shows.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <cstdlib>
#include <map>
#include <optional>

#include "app/settings_ini.h"
#include "app/ui/language_apply.h"
#include "app/ui/language_menu.h"
#include "app/ui/settings_hooks.h"
#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "environment.h"
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

namespace fs = std::filesystem;

class LanguageUiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      savedLocale_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    kestrix::testing::RemoveEnvironment("LC_ALL");
    kestrix::testing::RemoveEnvironment("LC_MESSAGES");
    kestrix::testing::SetEnvironment("LANG", "C");
    MessageCatalog::SetLanguageBase(kLanguageBuiltIn);
  }
  void TearDown() override {
    UiTest::TearDown();
    MessageCatalog::SetLanguageBase(kLanguageBuiltIn);
    for (const auto& [name, value] : savedLocale_) {
      if (value) {
        kestrix::testing::SetEnvironment(name.c_str(), value->c_str());
      } else {
        kestrix::testing::RemoveEnvironment(name.c_str());
      }
    }
  }

  fs::path IniPath() const { return fs::path(Folder()) / "kestrix.ini"; }
  TfmMain& OpenWithSettings() { return Open({}, &settings); }
  // A restart: the window closes (writing the settings) and a new one reads them.
  TfmMain& Restart() {
    window->close();
    EXPECT_TRUE(window->Closed());
    window.reset();
    MessageCatalog::SetLanguageBase(kLanguageBuiltIn);
    return OpenWithSettings();
  }
  std::string StoredLanguage() {
    return TMyMemIniFile(IniPath()).Value("Kestrix", "Language").value_or("(none)");
  }
  QAction* Item(const char* name) { return Find<QAction>(name); }
  void Choose(const char* name) { Item(name)->trigger(); }
  QString Caption(const char* name) {
    if (auto* action = window->findChild<QAction*>(name)) return action->text();
    if (auto* menu = window->findChild<QMenu*>(name)) return menu->title();
    if (auto* button = window->findChild<QAbstractButton*>(name)) return button->text();
    ADD_FAILURE() << "no control " << name;
    return {};
  }
  QString Hint(const char* name) { return Find<QWidget>(name)->toolTip(); }

  IniSettingsHooks settings{[](const std::string&) {}};

 private:
  std::map<std::string, std::optional<std::string>> savedLocale_;
};

// No settings file on a Russian system: the Russian table, not the built-in texts.
TEST_F(LanguageUiTest, AFreshStartOnARussianSystemShowsTheRussianTable) {
  kestrix::testing::SetEnvironment("LANG", "ru_RU.UTF-8");
  OpenWithSettings();
  EXPECT_EQ(MessageCatalog::LanguageBase(), kLanguageRussian);
  EXPECT_TRUE(Item("miLangRus")->isChecked());
  EXPECT_EQ(Hint("edPause"), QString::fromUtf8("Задержка между строками скрипта, мс"))
      << "the built-in form has no hint here; the table has";
  EXPECT_EQ(Caption("miRun"), QString::fromUtf8("Запуск"));

  // A command menu that a later part of the window builds gets the table's templates
  // as soon as the window applies its language again.
  auto* commands = new QMenu(window.get());
  commands->setObjectName("mnCom");
  QAction* set = commands->addMenu(QString::fromUtf8("Переменные"))
                     ->addAction(QString::fromUtf8("set <имя> <знач.>  [<зн.оп.> <знач.>]"));
  QAction* send = commands->addAction("send");
  send->setObjectName("miM");
  window->ApplyLanguageTexts();
  EXPECT_EQ(set->text(), QString::fromUtf8("set #<имя> <знач.>[<зн.оп.> <знач.>]"));
  EXPECT_EQ(send->text(), QString::fromUtf8("send <клавиша [пауза]> | <текст>"));
  Choose("miLangEng");
  EXPECT_EQ(set->text(), "set #<name> <var> [<operation> <var>]")
      << "the template is found again after its text changed";
  EXPECT_EQ(send->text(), "send <key [delay]> | <text>");
}

TEST_F(LanguageUiTest, DefaultWhileEnglishIsActiveSaysSoInEnglishAndKeepsTheTexts) {
  WriteBytes(IniPath(), "[Kestrix]\r\nLanguage=4\r\n");
  OpenWithSettings();
  ASSERT_EQ(Caption("miNew"), "New");
  boxes.clear();
  Choose("miLangDefault");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, TfmMain::kErrorCaption);
  EXPECT_EQ(boxes[0].text, "Default language selected.\nPlease, restart application.");
  EXPECT_EQ(Caption("miNew"), "New");
  EXPECT_EQ(MessageCatalog::LanguageBase(), kLanguageEnglish);
  EXPECT_TRUE(Item("miLangDefault")->isChecked());

  Restart();
  EXPECT_EQ(StoredLanguage(), "1");
  EXPECT_EQ(MessageCatalog::LanguageBase(), kLanguageBuiltIn);
  EXPECT_EQ(Caption("miNew"), QString::fromUtf8("Новый"));
  EXPECT_FALSE(Item("miLangEng")->isChecked());

  // Default with the built-in texts: the built-in words, in an Info box.
  boxes.clear();
  Choose("miLangDefault");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Info");
  EXPECT_EQ(boxes[0].text, Utf8ToCp1251("Выбран язык по умолчанию.\rНеобходим перезапуск."));
}

// Every language comes back after a restart, and what is stored tells them apart.
TEST_F(LanguageUiTest, EachLanguageIsRestoredAfterARestart) {
  struct Case {
    const char* item;
    uint16_t base;
    const char* stored;
    const char* newCaption;
  };
  const Case cases[] = {
      {"miLangGer", kLanguageGerman, "32", "Neu"},
      {"miLangUkr", kLanguageUkrainian, "64", "Новий"},
      {"miLangBy", kLanguageBelarusian, "16", "Новы"},
      {"miLangPor", kLanguagePortuguese, "8", "Novo"},
      {"miLangRus", kLanguageRussian, "2", "Новый"},
      {"miLangEng", kLanguageEnglish, "4", "New"},
  };
  OpenWithSettings();
  for (const Case& c : cases) {
    Choose(c.item);
    EXPECT_EQ(Caption("miNew"), QString::fromUtf8(c.newCaption)) << c.item;
    Restart();
    EXPECT_EQ(StoredLanguage(), c.stored) << c.item;
    EXPECT_EQ(MessageCatalog::LanguageBase(), c.base) << c.item;
    EXPECT_TRUE(Item(c.item)->isChecked()) << c.item;
    EXPECT_EQ(Caption("miNew"), QString::fromUtf8(c.newCaption)) << c.item;
  }
}

// What the window shows besides the control table follows the language too: the grid's
// headings, the letters 1251 lacks, and the message of a bad command-line parameter.
TEST_F(LanguageUiTest, BuiltTextsFollowTheLanguage) {
  struct Case {
    uint16_t base;
    const char* badParameter;
    const char* heading;
  };
  const Case cases[] = {
      {kLanguageBuiltIn, "Ошибка в параметрах командной строки (1):\r-x", "Имя"},
      {kLanguageEnglish, "Error in command line parameters (1):\r-x", "Name"},
      {kLanguageUkrainian, "Помилка в параметрах командного рядка (1):\r-x", "Ім'я"},
  };
  for (const Case& c : cases) {
    MessageCatalog::SetLanguageBase(c.base);
    boxes.clear();
    Open({"-x"});
    ASSERT_FALSE(boxes.empty()) << c.base;
    EXPECT_EQ(boxes[0].text, Utf8ToCp1251(c.badParameter));
    EXPECT_EQ(Find<QTableWidget>("sgVar")->horizontalHeaderItem(0)->text(),
              QString::fromUtf8(c.heading));
    window.reset();
  }
  MessageCatalog::SetLanguageBase(kLanguageBuiltIn);
  OpenWithSettings();
  Choose("miLangGer");
  EXPECT_EQ(Caption("miExitWoSave"), QString::fromUtf8("Beenden ohne Speichern"));
  EXPECT_EQ(Caption("miSaveScriptTemplate"), QString::fromUtf8("Skriptvorlage speichern"));
  EXPECT_EQ(Hint("bRemove"), QString::fromUtf8("Aktuelles Skript entfernen"));
  EXPECT_EQ(Find<QTableWidget>("sgVar")->horizontalHeaderItem(1)->text(), "Wert");

  // The editor's own menu, with its shortcuts kept.
  std::unique_ptr<QMenu> menu(Editor()->createStandardContextMenu());
  TranslateStandardEditMenu(*menu);
  QStringList items;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) items << action->text();
  }
  EXPECT_TRUE(items.contains(QString::fromUtf8("Einfügen\tCtrl+V")))
      << items.join("|").toStdString();
  EXPECT_TRUE(items.contains(QString::fromUtf8("Alles markieren\tCtrl+A")))
      << items.join("|").toStdString();
}

// A picture of the window in each language, for a person to look at.
TEST_F(LanguageUiTest, AScreenshotPerLanguage) {
  OpenWithSettings();
  for (const char* item :
       {"miLangEng", "miLangRus", "miLangPor", "miLangBy", "miLangGer", "miLangUkr"}) {
    Choose(item);
    const QString file = QString(KESTRIX_UI_OUTPUT_DIR) + "/language-" + item + ".png";
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(file)) << item;
  }
}

}  // namespace
}  // namespace kestrix::ui::testing

#include "app/ui/language_menu.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "app/language_choice.h"
#include "app/ui/main_window.h"
#include "base/cp1251.h"
#include "base/message_catalog.h"

namespace kestrix::ui {

namespace {

struct Item {
  const char* name;
  const char* caption;
  int tag;
};

// The menu's own texts are the same in every language.
constexpr Item kItems[] = {
    {"miLangDefault", "Default", kLanguageTagDefault},
    {"miLangEng", "English", kLanguageTagEnglish},
    {"miLangRus", "Russian", kLanguageTagRussian},
    {"miLangPor", "Portuguese", kLanguageTagPortuguese},
    {"miLangBy", "Belarus", kLanguageTagBelarusian},
    {"miLangGer", "German", kLanguageTagGerman},
    {"miLangUkr", "Ukrainian", kLanguageTagUkrainian},
};

constexpr int kDefaultMessage = 439;

}  // namespace

LanguageMenu::LanguageMenu(QMenuBar& bar, Hooks hooks)
    : QObject(&bar),
      menu_(bar.addMenu("Language")),
      group_(new QActionGroup(this)),
      hooks_(std::move(hooks)) {
  menu_->setObjectName("miLanguage");
  group_->setExclusive(true);
  for (const Item& item : kItems) {
    QAction* action = menu_->addAction(item.caption);
    action->setObjectName(item.name);
    action->setCheckable(true);
    action->setData(item.tag);
    group_->addAction(action);
    QObject::connect(action, &QAction::triggered, this, [this, action] { miLangSelect(*action); });
  }
}

QAction* LanguageMenu::ItemForTag(int tag) const {
  for (QAction* action : group_->actions()) {
    if (action->data().toInt() == tag) return action;
  }
  return nullptr;
}

void LanguageMenu::miLangSelect(QAction& item) {
  item.setChecked(true);
  const int tag = item.data().toInt();
  if (tag == kLanguageTagDefault) {
    // The texts stay as they are until the next start.
    if (MessageCatalog::LanguageBase() != kLanguageBuiltIn) {
      hooks_.showBox(
          BoxRequest{TfmMain::kErrorCaption, MessageCatalog::Text(kDefaultMessage), false});
    } else {
      hooks_.showBox(BoxRequest{
          "Info", Utf8ToCp1251("Выбран язык по умолчанию.\rНеобходим перезапуск."), false});
    }
    hooks_.chosen(StoredLanguageForTag(tag), LanguageCodeForTag(tag));
    return;
  }
  MessageCatalog::SetLanguageBase(LanguageBaseForTag(tag));
  hooks_.chosen(StoredLanguageForTag(tag), LanguageCodeForTag(tag));
  hooks_.apply();
}

void LanguageMenu::ChooseAtStart(int stored, const std::string& userLocale) {
  const std::optional<int> tag = LanguageTagAtStart(stored, userLocale);
  if (!tag) return;
  if (QAction* item = ItemForTag(*tag)) miLangSelect(*item);
}

}  // namespace kestrix::ui

#include "app/ui/language_apply.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>
#include <utility>

#include "app/language_controls.h"
#include "base/message_catalog.h"

namespace kestrix::ui {

namespace {

// A template of the command menu keeps the caption it was built with, so that it is
// found again after another language replaced its text.
constexpr const char* kBuiltInCaption = "kestrixBuiltInCaption";

QAction* FindTemplate(QMenu& menu, const QString& builtIn) {
  for (QAction* action : menu.actions()) {
    QVariant kept = action->property(kBuiltInCaption);
    const QString caption = kept.isValid() ? kept.toString() : action->text();
    if (caption == builtIn) {
      if (!kept.isValid()) action->setProperty(kBuiltInCaption, caption);
      return action;
    }
    if (QMenu* sub = action->menu()) {
      if (QAction* found = FindTemplate(*sub, builtIn)) return found;
    }
  }
  return nullptr;
}

// The page's tab in the tab widget that holds it, when it is a page.
bool SetPageCaption(QWidget& page, const QString& text) {
  auto* stack = qobject_cast<QStackedWidget*>(page.parentWidget());
  auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
  if (!tabs) return false;
  tabs->setTabText(tabs->indexOf(&page), text);
  return true;
}

void SetCaption(QObject& target, const QString& text) {
  if (auto* action = qobject_cast<QAction*>(&target)) {
    action->setText(text);
  } else if (auto* menu = qobject_cast<QMenu*>(&target)) {
    menu->setTitle(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(&target)) {
    button->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(&target)) {
    group->setTitle(text);
  } else if (auto* label = qobject_cast<QLabel*>(&target)) {
    label->setText(text);
  } else if (auto* widget = qobject_cast<QWidget*>(&target)) {
    if (!SetPageCaption(*widget, text)) widget->setWindowTitle(text);
  }
}

void SetHint(QObject& target, const QString& text) {
  if (auto* action = qobject_cast<QAction*>(&target)) {
    action->setToolTip(text);
  } else if (auto* widget = qobject_cast<QWidget*>(&target)) {
    widget->setToolTip(text);
  }
}

// The items are replaced in place, so the chosen index stays.
void SetItems(QObject& target, const ControlText& row) {
  auto* box = qobject_cast<QComboBox*>(&target);
  if (!box) return;
  const int chosen = box->currentIndex();
  box->clear();
  for (int i = 0; i < row.count; ++i) {
    box->addItem(QString::fromStdString(ComposeControlText(row, MessageCatalog::Utf8Text, i)));
  }
  box->setCurrentIndex(chosen < row.count ? chosen : -1);
}

QObject* FindTarget(QWidget& window, std::string_view target) {
  if (target.substr(0, kCommandMenuPrefix.size()) == kCommandMenuPrefix) {
    auto* menu = window.findChild<QMenu*>("mnCom");
    if (!menu) return nullptr;
    return FindTemplate(*menu, QString::fromUtf8(target.substr(kCommandMenuPrefix.size())));
  }
  const QString name = QString::fromUtf8(target);
  if (window.objectName() == name) return &window;
  return window.findChild<QObject*>(name);
}

}  // namespace

void TranslateStandardEditMenu(QMenu& menu) {
  // Qt names the items of its standard menu.
  static const std::pair<const char*, int> kItems[] = {
      {"edit-undo", 299},  {"edit-redo", 301},   {"edit-cut", 296},   {"edit-copy", 297},
      {"edit-paste", 298}, {"edit-delete", 302}, {"select-all", 303},
  };
  for (QAction* action : menu.actions()) {
    for (const auto& [name, number] : kItems) {
      if (action->objectName() != QLatin1String(name)) continue;
      const QString old = action->text();
      const qsizetype tab = old.indexOf('\t');
      action->setText(CatalogText(number) + (tab >= 0 ? old.mid(tab) : QString()));
    }
  }
}

QString CatalogText(int n) {
  return QString::fromStdString(MessageCatalog::Utf8Text(n));
}

int ApplyLanguageTable(QWidget& window) {
  int applied = 0;
  for (const ControlText& row : LanguageControlTable()) {
    QObject* target = FindTarget(window, row.target);
    if (!target) continue;
    ++applied;
    if (row.property == ControlProperty::Items) {
      SetItems(*target, row);
      continue;
    }
    QString text = QString::fromStdString(ComposeControlText(row, MessageCatalog::Utf8Text));
    if (row.maxLength > 0) text = text.left(row.maxLength);
    if (row.property == ControlProperty::Caption) {
      SetCaption(*target, text);
    } else {
      SetHint(*target, text);
    }
  }
  return applied;
}

}  // namespace kestrix::ui

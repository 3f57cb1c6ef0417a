#include "app/ui/editor/find_replace_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kestrix::ui {

FindReplaceDialog::FindReplaceDialog(Mode mode, QWidget* parent) : QDialog(parent) {
  const bool replacing = mode == Mode::Replace;
  setObjectName(replacing ? "fhReplaceDialog" : "fhFindDialog");
  setWindowTitle(replacing ? QString::fromUtf8("Заменить") : QString::fromUtf8("Найти"));
  setModal(false);
  auto* fields = new QFormLayout;
  find_ = new QLineEdit(this);
  find_->setObjectName("findText");
  fields->addRow(QString::fromUtf8("Что:"), find_);
  if (replacing) {
    replace_ = new QLineEdit(this);
    replace_->setObjectName("replaceText");
    fields->addRow(QString::fromUtf8("Чем:"), replace_);
  }
  auto* wholeWord = new QCheckBox(QString::fromUtf8("Только слово целиком"), this);
  wholeWord->setEnabled(false);
  matchCase_ = new QCheckBox(QString::fromUtf8("С учётом регистра"), this);
  matchCase_->setObjectName("matchCase");
  auto* direction = new QGroupBox(QString::fromUtf8("Направление"), this);
  auto* up = new QRadioButton(QString::fromUtf8("Вверх"), direction);
  up->setObjectName("up");
  down_ = new QRadioButton(QString::fromUtf8("Вниз"), direction);
  down_->setObjectName("down");
  down_->setChecked(true);
  auto* directionRow = new QHBoxLayout(direction);
  directionRow->addWidget(up);
  directionRow->addWidget(down_);
  auto* options = new QVBoxLayout;
  options->addWidget(wholeWord);
  options->addWidget(matchCase_);
  options->addWidget(direction);
  fields->addRow(options);

  auto* buttons = new QVBoxLayout;
  auto addButton = [&](const char* name, const char* caption, FindAction action) {
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    button->setObjectName(name);
    connect(button, &QPushButton::clicked, this, [this, action] { Send(action); });
    buttons->addWidget(button);
    return button;
  };
  addButton("findNext", "Найти далее", FindAction::FindNext)->setDefault(true);
  if (replacing) {
    addButton("replace", "Заменить", FindAction::Replace);
    addButton("replaceAll", "Заменить все", FindAction::ReplaceAll);
  }
  auto* cancel = new QPushButton(QString::fromUtf8("Отмена"), this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(fields, 1);
  layout->addLayout(buttons);
}

void FindReplaceDialog::SetFindText(const QString& text) {
  find_->setText(text);
}
void FindReplaceDialog::SetDown(bool down) {
  down_->setChecked(down);
  if (!down) findChild<QRadioButton*>("up")->setChecked(true);
}
void FindReplaceDialog::SetMatchCase(bool matchCase) {
  matchCase_->setChecked(matchCase);
}

FindRequest FindReplaceDialog::Request(FindAction action) const {
  return {find_->text(), replace_ ? replace_->text() : QString(), matchCase_->isChecked(),
          down_->isChecked(), action};
}

void FindReplaceDialog::Open() {
  show();
  raise();
  activateWindow();
  find_->setFocus();
  find_->selectAll();
}

void FindReplaceDialog::Send(FindAction action) {
  if (onRequest) onRequest(Request(action));
}

}  // namespace kestrix::ui

/*
 * Builds a window of controls from the options table and keeps them in step with the settings. The
 * constructor makes one control for each table entry, files it by name and then fills them all
 * through Refresh. A user's change to a check box, radio button or number goes through Edited,
 * which writes the setting, refreshes every control and then tells the listener; a text field
 * writes and announces directly. Both paths stop while refreshing_ is set, because filling a
 * control fires the same signals as a user's edit.
 */
#include "app/ui/options/options_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/ui/text_convert.h"

namespace kestrix::ui {

namespace {

constexpr int kColumns = 3;

// The group names of the table as the window's own group boxes.
const std::map<std::string, const char*>& GroupNames() {
  // The keys must equal the table's group texts exactly, including the trailing space that one of
  // them has. A title not found here gives its box an empty object name.
  static const std::map<std::string, const char*> names = {
      {"Сохранять скриншот...", "N27"},
      {"Ultima Online", "gbUltimaOnline"},
      {"Располагать поверх всех окон...", "N11"},
      {"Запоминать положение окон...", "N22"},
      {"При запуске Kestrix'a открывать окна... ", "N23"},
      {"Отображать координаты курсора", "miShowCoords"},
      {"Log", "GroupBox1"},
      {"Выводить в лог ошибки", "gbLogErrors"},
      {"Scripts", "GroupBox2"},
      {"Mouse", "GroupBox4"},
      {"Макрос", "miSpeed"},
  };
  return names;
}

}  // namespace

OptionsWindow::OptionsWindow(QWidget* owner, Settings& settings, Changed changed,
                             std::function<void()> save)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint),
      settings_(settings),
      changed_(std::move(changed)) {
  setObjectName("fOptions");
  setWindowTitle("Options");
  setModal(false);
  auto* outer = new QVBoxLayout(this);
  auto* panel = new QWidget(this);
  panel->setObjectName("pOptions");
  auto* grid = new QGridLayout(panel);
  outer->addWidget(panel);

  // Loose controls gather in one box of their own; each named group is a box.
  auto* loose = new QWidget(panel);
  auto* looseColumn = new QVBoxLayout(loose);
  std::vector<QWidget*> boxes = {loose};
  std::string openGroup;
  QVBoxLayout* groupColumn = nullptr;
  for (const OptionEntry& entry : OptionEntries()) {
    // An empty group text marks a loose control. It does not end the open group, so entries of
    // that group may go on after it.
    if (*entry.group == 0) {
      looseColumn->addWidget(MakeControl(entry, loose));
      continue;
    }
    // A new box starts whenever the group name changes, so the entries of one group must not be
    // split by another group. If they were, a second box would take the first one's place in
    // groups_.
    if (entry.group != openGroup) {
      openGroup = entry.group;
      auto* box = new QGroupBox(QString::fromUtf8(openGroup), panel);
      auto found = GroupNames().find(openGroup);
      box->setObjectName(found != GroupNames().end() ? found->second : "");
      groups_[box->objectName().toStdString()] = box;
      groupColumn = new QVBoxLayout(box);
      boxes.push_back(box);
    }
    groupColumn->addWidget(MakeControl(entry, groupColumn->parentWidget()));
  }
  for (size_t at = 0; at < boxes.size(); ++at) {
    // Boxes fill the grid row by row: with three columns, box 4 lands in row 1, column 1.
    grid->addWidget(boxes[at], static_cast<int>(at) / kColumns, static_cast<int>(at) % kColumns,
                    Qt::AlignTop);
  }

  auto* buttons = new QHBoxLayout;
  auto* saveButton = new QPushButton("Save", this);
  saveButton->setObjectName("bSaveOptions");
  auto* closeButton = new QPushButton("Close", this);
  closeButton->setObjectName("bOptionsClose");
  buttons->addStretch();
  buttons->addWidget(saveButton);
  buttons->addWidget(closeButton);
  outer->addLayout(buttons);
  QObject::connect(saveButton, &QPushButton::clicked, this, [save] {
    if (save) save();
  });
  QObject::connect(closeButton, &QPushButton::clicked, this, &QWidget::hide);

  Refresh();
  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centring needs the final size, hence adjustSize before it. On a 1920 by 1080 screen a 400 by
    // 300 window moves to 959 - 199 = 760 and 539 - 149 = 390.
    move(screen->geometry().center() - rect().center());
  }
}

// The signal handlers keep a reference to the entry, so the table's entries must live as long as
// the window does. Entry names must be unique, as controls_ holds one control a name.
QWidget* OptionsWindow::MakeControl(const OptionEntry& entry, QWidget* parent) {
  const QString caption = QString::fromUtf8(entry.caption);
  QWidget* control = nullptr;
  switch (entry.kind) {
    case OptionKind::Flag: {
      auto* box = new QCheckBox(caption, parent);
      QObject::connect(box, &QCheckBox::toggled, this,
                       [this, &entry](bool on) { Edited(entry, on ? 1 : 0); });
      control = box;
      break;
    }
    case OptionKind::Choice: {
      auto* radio = new QRadioButton(caption, parent);
      QObject::connect(radio, &QRadioButton::toggled, this, [this, &entry](bool on) {
        // Choosing one radio button also switches another off. Only the one switched on is
        // written, so a choice makes a single edit.
        if (on) Edited(entry, 1);
      });
      control = radio;
      break;
    }
    case OptionKind::Number: {
      auto* spin = new QSpinBox(parent);
      // The range is set before the signal is connected. A minimum above 0 changes the spin box's
      // value at once, and that must not count as an edit.
      spin->setRange(entry.min, entry.max);
      spin->setPrefix(caption + ": ");
      QObject::connect(spin, &QSpinBox::valueChanged, this,
                       [this, &entry](int value) { Edited(entry, value); });
      control = spin;
      break;
    }
    case OptionKind::Text: {
      auto* edit = new QLineEdit(parent);
      edit->setPlaceholderText(caption);
      edit->setToolTip(caption);
      QObject::connect(edit, &QLineEdit::textChanged, this, [this, &entry](const QString& text) {
        // textChanged also fires when Refresh sets the text, hence this test. Typing does not go
        // through Edited, whose Refresh would set the field's text again and could move the
        // cursor.
        if (refreshing_) return;
        entry.setText(settings_, ToCp1251(text));
        if (changed_) changed_(entry);
      });
      control = edit;
      break;
    }
  }
  control->setObjectName(entry.name);
  controls_[entry.name] = control;
  return control;
}

void OptionsWindow::Edited(const OptionEntry& entry, int value) {
  // Without this guard, each control that Refresh changes would write its setting again and start
  // another Refresh.
  if (refreshing_) return;
  entry.set(settings_, value);
  // An option may clear another (the exclusive ones): every control shows what is now set.
  Refresh();
  // The listener runs last, when the settings and all the controls already agree.
  if (changed_) changed_(entry);
}

void OptionsWindow::Refresh() {
  refreshing_ = true;
  for (const OptionEntry& entry : OptionEntries()) {
    // at() throws for an entry without a control. The casts below rely on MakeControl having
    // chosen the widget type by the same kind.
    QWidget* shown = controls_.at(entry.name);
    switch (entry.kind) {
      case OptionKind::Flag:
        static_cast<QCheckBox*>(shown)->setChecked(entry.get(settings_) != 0);
        break;
      case OptionKind::Choice:
        // Radio buttons of a group uncheck each other; only the one chosen is set.
        if (entry.get(settings_) != 0) static_cast<QRadioButton*>(shown)->setChecked(true);
        break;
      case OptionKind::Number:
        static_cast<QSpinBox*>(shown)->setValue(entry.get(settings_));
        break;
      case OptionKind::Text:
        static_cast<QLineEdit*>(shown)->setText(FromCp1251(entry.getText(settings_)));
        break;
    }
  }
  refreshing_ = false;
}

// Controls are searched before group boxes, so a control wins if both have the name. An unknown
// name gives null.
QWidget* OptionsWindow::control(const std::string& name) const {
  auto found = controls_.find(name);
  if (found != controls_.end()) return found->second;
  auto group = groups_.find(name);
  return group == groups_.end() ? nullptr : group->second;
}

void OptionsWindow::SetGameControlsHidden(bool hidden) {
  for (const char* name : {"gbUltimaOnline", "miSOTShipControl", "miSOTHouseControl",
                           "miSOTAnimalVendor", "miSPosHC", "miSPosSC", "miSPosAC"}) {
    // Names that are neither a control nor a group are skipped. Only visibility changes; the
    // settings keep their values.
    if (QWidget* shown = control(name)) shown->setVisible(!hidden);
  }
}

void OptionsWindow::keyPressEvent(QKeyEvent* event) {
  // Escape is handled here and not passed on, so QDialog's own reject does not run.
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QDialog::keyPressEvent(event);
}

void OptionsWindow::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window and its controls alive for the next time it is shown.
  event->ignore();
  hide();
}

}  // namespace kestrix::ui

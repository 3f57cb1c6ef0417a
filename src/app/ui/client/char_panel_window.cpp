/*
 * Shows values read from a game client's process and, on a 500 ms timer, keeps them and the
 * client's title up to date. The constructor builds four panels, which SetFormType shows or hides
 * by layout number. Showing the window starts the timer and hiding it stops it; each tick runs
 * Refresh, which asks the hooks for the source and version, reads one view and spreads it over the
 * widgets. The hooks are the way to the rest of the program, and a missing one is replaced by a
 * default or skipped. Edits of variables and clicks on the option boxes go the other way, out to
 * the script and the client.
 */
#include "app/ui/client/char_panel_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "app/ui/text_convert.h"
#include "base/message_catalog.h"

namespace kestrix::ui {

namespace {

// The numbers on the layout buttons, in the order of kCharPanelForms.
constexpr std::array<int, 7> kButtonNumbers = {1, 2, 3, 4, 5, 7, 8};

constexpr int kCaptionMessage = 433;
constexpr int kNoFormMessage = 432;  // "Не могу определить тип формы."
// The order is shared with the flag arrays in SetShowStatBits and CheckedTitleItems, which pair
// box i with flag i. Moving a caption here alone would make its box switch another item.
constexpr std::array<const char*, 8> kTitleItemNames = {
    "Hits:", "Mana:", "Stam:", "Ar:", "Wght:", "Gold:", "Show Coords", "Drink Timer"};
// "Имена ", "Прозрачность", "Патфиндинг" in code page 1251, then the two English ones.
const std::array<std::string, 5> kOptionNames = {
    "\xC8\xEC\xE5\xED\xE0 ", "\xCF\xF0\xEE\xE7\xF0\xE0\xF7\xED\xEE\xF1\xF2\xFC",
    "\xCF\xE0\xF2\xF4\xE8\xED\xE4\xE8\xED\xE3", "Criminal Actions", "Always Run"};

}  // namespace

// The timer is only prepared here; showEvent starts it. hooks_ is filled before the body runs,
// which MakeIdTable needs because it copies some of the hooks into the tables.
CharPanelWindow::CharPanelWindow(QWidget* owner, platform::Desktop& desktop, Hooks hooks)
    : QWidget(owner, Qt::Tool), desktop_(desktop), hooks_(std::move(hooks)) {
  setWindowTitle(FromCp1251(MessageCatalog::Text(kCaptionMessage)));
  auto* whole = new QVBoxLayout(this);
  whole->addLayout(BuildTopRow());
  auto* layout = new QHBoxLayout;
  whole->addLayout(layout);

  valuesPanel_ = new QWidget(this);
  valuesPanel_->setObjectName("pCPValues");
  auto* values = new QHBoxLayout(valuesPanel_);
  values->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout;
  name_ = new QLabel(valuesPanel_);
  values_ = new QPlainTextEdit(valuesPanel_);
  values_->setReadOnly(true);
  lastMessage_ = new QLabel(valuesPanel_);
  lastMessage_->setWordWrap(true);
  left->addWidget(name_);
  left->addWidget(values_);
  left->addWidget(lastMessage_);
  auto* items = new QGridLayout;
  for (size_t i = 0; i < titleItems_.size(); ++i) {
    titleItems_[i] = new QCheckBox(kTitleItemNames[i], valuesPanel_);
    // Two rows of four: item 5, "Gold:", lands in row 1, column 1.
    items->addWidget(titleItems_[i], static_cast<int>(i / 4), static_cast<int>(i % 4));
  }
  left->addLayout(items);
  auto* options = new QGroupBox(QString::fromUtf8(kClientOptionsCaption), valuesPanel_);
  auto* optionsLayout = new QVBoxLayout(options);
  for (size_t i = 0; i < options_.size(); ++i) {
    options_[i] = new QCheckBox(FromCp1251(kOptionNames[i]), options);
    // Tags count from 1 while the array counts from 0, so "Always Run" at index 4 has tag 5;
    // clientOption(tag) undoes the shift.
    const int tag = static_cast<int>(i) + 1;
    // clicked comes only from the user, not from setChecked, so ToggleOption and
    // RefreshClientOptions can set the boxes without toggling the client's option again.
    connect(options_[i], &QCheckBox::clicked, this, [this, tag] { ToggleOption(tag); });
    optionsLayout->addWidget(options_[i]);
  }
  left->addWidget(options);
  values->addLayout(left);

  secondColumn_ = new QListWidget(valuesPanel_);
  // Room for the longest line, an id with its kind, without a cut.
  secondColumn_->setMinimumWidth(fontMetrics().horizontalAdvance("4294967295 (unknown)") + 24);
  connect(secondColumn_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (hooks_.insertIntoEditor) hooks_.insertIntoEditor(ToCp1251(item->text()));
  });
  values->addWidget(secondColumn_);

  auto* right = new QVBoxLayout;
  skillsButton_ = new QToolButton(valuesPanel_);
  skillsButton_->setText("Skills");
  skillsButton_->setCheckable(true);
  // "Сортировать список скилов"
  sortSkills_ = new QCheckBox(
      FromCp1251("\xD1\xEE\xF0\xF2\xE8\xF0\xEE\xE2\xE0\xF2\xFC \xF1\xEF\xE8\xF1\xEE\xEA "
                 "\xF1\xEA\xE8\xEB\xEE\xE2"),
      valuesPanel_);
  skills_ = new QTableWidget(0, 3, valuesPanel_);
  skills_->setHorizontalHeaderLabels({"#", "Skill", "Value"});
  skills_->horizontalHeader()->setStretchLastSection(true);
  skills_->setColumnWidth(0, 32);
  skills_->verticalHeader()->hide();
  skills_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  skills_->setMinimumWidth(240);  // number, name and value without a cut
  right->addWidget(skillsButton_);
  right->addWidget(sortSkills_);
  right->addWidget(skills_);
  values->addLayout(right);
  layout->addWidget(valuesPanel_);

  lastObjectsPanel_ = new QWidget(this);
  lastObjectsPanel_->setObjectName("pCPLastObjects");
  auto* tables = new QVBoxLayout(lastObjectsPanel_);
  tables->setContentsMargins(0, 0, 0, 0);
  // The tables are created as children of the window, and the layout below moves them into
  // lastObjectsPanel_, so hiding that panel hides both.
  lastObjects_ = MakeIdTable("Last Object", client::ClientValue::LastObjectId);
  lastTargets_ = MakeIdTable("Last Target", client::ClientValue::LastTargetId);
  tables->addWidget(lastObjects_);
  tables->addWidget(lastTargets_);
  layout->addWidget(lastObjectsPanel_);

  layout->addWidget(BuildVariablesPanel());

  drinkPanel_ = new QWidget(this);
  drinkPanel_->setObjectName("pCPDrinkTimer");
  auto* drink = new QVBoxLayout(drinkPanel_);
  drink->setContentsMargins(0, 0, 0, 0);
  drinkDelay_ = new QSpinBox(drinkPanel_);
  drinkDelay_->setRange(0, 999);
  drinkDelay_->setValue(kDefaultDrinkDelay);
  // "Задержка на питье пузырей"
  drinkDelay_->setToolTip(
      FromCp1251("\xC7\xE0\xE4\xE5\xF0\xE6\xEA\xE0 \xED\xE0 \xEF\xE8\xF2\xFC\xE5 "
                 "\xEF\xF3\xE7\xFB\xF0\xE5\xE9"));
  drinkCountdown_ = new QLabel(drinkPanel_);
  drink->addWidget(new QLabel("Drink Timer", drinkPanel_));
  drink->addWidget(drinkDelay_);
  drink->addWidget(drinkCountdown_);
  drink->addStretch();
  layout->addWidget(drinkPanel_);

  // The source is asked anew on each call, so the custom client window works with the process that
  // is current when a search starts, not the one at construction.
  custom_ = new CustomClientWindow(this, desktop_, [this] {
    Source source = hooks_.source ? hooks_.source() : Source{};
    return source.process;
  });
  timer_ = new QTimer(this);
  timer_->setInterval(kRefreshMs);
  connect(timer_, &QTimer::timeout, this, &CharPanelWindow::Refresh);
  // Has to come after all four panels and the layout buttons exist, since it sets the visibility
  // or checked state of each.
  SetFormType(formType_);
}

QWidget* CharPanelWindow::BuildVariablesPanel() {
  variablesPanel_ = new QWidget(this);
  variablesPanel_->setObjectName("pCPVariables");
  auto* column = new QVBoxLayout(variablesPanel_);
  column->setContentsMargins(0, 0, 0, 0);
  // "Текущие значения переменных"
  column->addWidget(
      new QLabel(FromCp1251("\xD2\xE5\xEA\xF3\xF9\xE8\xE5 \xE7\xED\xE0\xF7\xE5\xED\xE8\xFF "
                            "\xEF\xE5\xF0\xE5\xEC\xE5\xED\xED\xFB\xF5"),
                 variablesPanel_));
  variables_ = new QTableWidget(0, 2, variablesPanel_);
  variables_->setObjectName("sgVar");
  variables_->verticalHeader()->hide();
  variables_->horizontalHeader()->hide();
  variables_->horizontalHeader()->setStretchLastSection(true);
  variables_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
  // itemChanged fires for changes made by code as well as by the user. fillingVariables_ filters
  // out those of ShowVariables, which would otherwise send each refreshed value back to the script
  // as an edit.
  connect(variables_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (fillingVariables_ || item->column() != 1 || !hooks_.editVariable) return;
    QTableWidgetItem* name = variables_->item(item->row(), 0);
    if (name) hooks_.editVariable(ToCp1251(name->text()), ToCp1251(item->text()));
  });
  column->addWidget(variables_);
  return variablesPanel_;
}

// The rows as the script has them; a value being edited is left alone.
void CharPanelWindow::ShowVariables() {
  // A cell's editor is a child of the grid's viewport while it is open.
  QWidget* focus = QApplication::focusWidget();
  // With an open editor the whole refresh is skipped, not just the edited cell, so rows cannot
  // shift under the user. The grid catches up on the first tick after the editor closes.
  if (!hooks_.variables || (focus && variables_->viewport()->isAncestorOf(focus))) return;
  const std::vector<std::pair<std::string, std::string>> rows = hooks_.variables();
  fillingVariables_ = true;
  // Shrinking deletes the items of the dropped rows, while the others are kept and get new text
  // below, so the selection and scroll position survive a tick.
  variables_->setRowCount(static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i);
    const QString cells[2] = {FromCp1251(rows[i].first), FromCp1251(rows[i].second)};
    for (int column = 0; column < 2; ++column) {
      QTableWidgetItem* item = variables_->item(row, column);
      if (!item) {
        item = new QTableWidgetItem;
        // Only the values can be chosen and edited.
        if (column == 0) item->setFlags(Qt::ItemIsEnabled);
        variables_->setItem(row, column, item);
      }
      item->setText(cells[column]);
    }
  }
  fillingVariables_ = false;
}

QHBoxLayout* CharPanelWindow::BuildTopRow() {
  auto* top = new QHBoxLayout;
  versionLabel_ = new QLabel("Cl.v.", this);
  versionLabel_->setObjectName("Label1");
  version_ = new QComboBox(this);
  version_->setObjectName("cbClVer");
  for (std::string_view name : client::kVersionNames)
    version_->addItem(FromCp1251(std::string(name)));
  // activated is sent only for a choice by the user, so ShowVersion can set the index without
  // calling setVersion.
  connect(version_, &QComboBox::activated, this, [this](int index) { VersionChosen(index); });
  top->addWidget(versionLabel_);
  top->addWidget(version_);
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (size_t i = 0; i < layoutButtons_.size(); ++i) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString("sbCFCP%1").arg(kButtonNumbers[i]));
    button->setText(QString::number(kButtonNumbers[i]));
    button->setCheckable(true);
    group->addButton(button);
    // Button i stands for form i of kCharPanelForms, so kButtonNumbers must keep that array's
    // order and length. The lambda holds its own copy of the form number.
    const int form = kCharPanelForms[i];
    connect(button, &QToolButton::clicked, this, [this, form] { SetFormType(form); });
    layoutButtons_[i] = button;
    top->addWidget(button);
  }
  top->addStretch();
  return top;
}

// Only the controls in the top row change; the current layout and its panels stay as they are.
void CharPanelWindow::SetGameControlsHidden(bool hidden) {
  versionLabel_->setVisible(!hidden);
  version_->setVisible(!hidden);
  // Button 8 shows the variables alone, which are not the game's: it stays.
  for (size_t i = 0; i < layoutButtons_.size(); ++i) {
    // Compares the number on the button, not its index: 8 is at index 6.
    if (kButtonNumbers[i] != 8) layoutButtons_[i]->setVisible(!hidden);
  }
}

// The hook runs before the custom window opens, so the version is already switched when its
// addresses are shown.
void CharPanelWindow::VersionChosen(int index) {
  if (hooks_.setVersion) hooks_.setVersion(index);
  // The custom version's addresses are edited in a window of their own.
  if (index == static_cast<int>(client::kCustomVersionIndex)) {
    custom_->show();
    custom_->raise();
  }
}

void CharPanelWindow::ShowVersion() {
  version_->setCurrentIndex(hooks_.version ? hooks_.version() : 0);
}

// The form is looked up before anything is changed, which is how a refused number leaves the
// buttons, the panels and formType_ untouched.
bool CharPanelWindow::SetFormType(int formType) {
  std::optional<CharPanelParts> parts = PartsOfForm(formType);
  if (!parts) {
    if (hooks_.showError) hooks_.showError(MessageCatalog::Text(kNoFormMessage));
    return false;
  }
  formType_ = formType;
  for (size_t i = 0; i < layoutButtons_.size(); ++i) {
    // Needed for calls that do not come from a click, such as the one in the constructor; after a
    // click the button is already checked.
    layoutButtons_[i]->setChecked(kCharPanelForms[i] == formType);
  }
  valuesPanel_->setVisible(parts->values);
  lastObjectsPanel_->setVisible(parts->lastObjects);
  drinkPanel_->setVisible(parts->drink);
  variablesPanel_->setVisible(parts->variables);
  // Lets the window shrink or grow to the panels now visible.
  adjustSize();
  return true;
}

int CharPanelWindow::ShowStatBits() const {
  return TitleItemBits(CheckedTitleItems());
}

void CharPanelWindow::SetShowStatBits(int bits) {
  const TitleItems items = TitleItemsFromBits(bits);
  // The same order as kTitleItemNames and as the array in CheckedTitleItems.
  const bool flags[8] = {items.hits,   items.mana, items.stam,   items.armor,
                         items.weight, items.gold, items.coords, items.drink};
  for (size_t i = 0; i < titleItems_.size(); ++i) titleItems_[i]->setChecked(flags[i]);
}

TitleItems CharPanelWindow::CheckedTitleItems() const {
  TitleItems items;
  // Pointers to the fields, so that one loop can fill the struct by box index; the order must
  // match SetShowStatBits.
  bool* flags[8] = {&items.hits,   &items.mana, &items.stam,   &items.armor,
                    &items.weight, &items.gold, &items.coords, &items.drink};
  for (size_t i = 0; i < titleItems_.size(); ++i) *flags[i] = titleItems_[i]->isChecked();
  return items;
}

// The hooks given to the table are of two kinds. readId and hex look into hooks_ on each call and
// so follow a change of source, version or number format, while the other three are copied once,
// when the table is made.
IdTablePanel* CharPanelWindow::MakeIdTable(const QString& title, client::ClientValue value) {
  IdTablePanel::Hooks hooks;
  hooks.readId = [this, value]() -> std::optional<uint32_t> {
    Source source = hooks_.source ? hooks_.source() : Source{};
    // No process gives no id, which the table can tell from an id of 0.
    if (!source.process) return std::nullopt;
    DesktopMemory memory(desktop_, source.process);
    return client::ReadValue(
        memory, client::ClientVersions().Column(hooks_.version ? hooks_.version() : 0), value);
  };
  hooks.hex = [this] { return hooks_.hex && hooks_.hex(); };
  hooks.showError = hooks_.showError;
  hooks.insertIntoEditor = hooks_.insertIntoEditor;
  hooks.chooseFile = hooks_.chooseTableFile;
  return new IdTablePanel(this, title, std::move(hooks));
}

// Refreshes once at once, so the window does not show old values for the first 500 ms until the
// timer fires.
void CharPanelWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ShowVersion();
  Refresh();
  timer_->start();
}

void CharPanelWindow::hideEvent(QHideEvent* event) {
  // A hidden window reads nothing and leaves the client's title alone, and the drink countdown
  // gets no ticks either.
  timer_->stop();
  QWidget::hideEvent(event);
}

void CharPanelWindow::Refresh() {
  // Comes before the check for a client window because the variables belong to the script and are
  // shown without a client. isVisibleTo asks whether the panel is part of the current layout, even
  // when the window itself is hidden.
  if (variablesPanel_->isVisibleTo(this)) ShowVariables();
  Source source = hooks_.source ? hooks_.source() : Source{};
  // Without a window the widgets keep their last texts instead of being emptied.
  if (!source.window) return;
  DesktopMemory memory(desktop_, source.process);
  CharPanelRequest request;
  request.version = hooks_.version ? hooks_.version() : 0;
  request.skills = skillsButton_->isChecked();
  request.skillsByName = sortSkills_->isChecked();
  request.hex = hooks_.hex && hooks_.hex();
  CharPanelView view = ReadCharPanel(memory, request);
  // With the button up the table is not cleared; it keeps the rows of the last read.
  if (request.skills) ShowSkills(view.skills);
  name_->setText(FromCp1251(view.name));
  std::string lines;
  for (const std::string& line : view.valueLines) lines += (lines.empty() ? "" : "\n") + line;
  values_->setPlainText(FromCp1251(lines));
  // Runs once for each refresh that has a client window, so the countdown moves with the timer. It
  // takes the message just read and returns the text to show, so it must precede the label, the
  // countdown and the title, which all use its outcome.
  view.lastMessage = drink_.Tick(view.lastMessage, drinkDelay_->value());
  lastMessage_->setText(FromCp1251(view.lastMessage));
  // Halved because there are two refreshes a second at 500 ms: 36 left shows 18, and 5 left shows
  // 2 by integer division. The title gets the number unhalved.
  drinkCountdown_->setText(drink_.Running() ? QString::number(drink_.Remaining() / 2) : QString());
  // The list is rebuilt on every tick, so a selection in it does not last.
  secondColumn_->clear();
  for (const std::string& line : view.secondColumn) secondColumn_->addItem(FromCp1251(line));
  RebuildTitle(source.window, view);
}

// Reuses the items already in the grid and creates only missing ones; an empty list leaves a table
// without rows.
void CharPanelWindow::ShowSkills(const std::vector<SkillRow>& rows) {
  skills_->setRowCount(static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const QString cells[3] = {QString::number(rows[i].number), FromCp1251(rows[i].name),
                              FromCp1251(rows[i].value)};
    for (int column = 0; column < 3; ++column) {
      auto* item = skills_->item(static_cast<int>(i), column);
      if (!item) {
        item = new QTableWidgetItem;
        skills_->setItem(static_cast<int>(i), column, item);
      }
      item->setText(cells[column]);
    }
  }
}

void CharPanelWindow::RebuildTitle(platform::Hwnd window, const CharPanelView& view) {
  const TitleItems items = CheckedTitleItems();
  // With no item ticked the title is not written at all, so it stays as it was last set.
  if (!items.Any()) return;
  // The new title is made from the present one, read back each time. The kestrix:: prefix is
  // needed because this method hides the free function of the same name.
  desktop_.SetWindowText(
      window, kestrix::RebuildTitle(desktop_.WindowText(window), items, view.valueLines, view.at,
                                    drink_.Remaining()));
}

// The click has already flipped the box, so it is set again from the state the toggle reports.
// Without a state, when the option could not be toggled, the box ends up unticked.
void CharPanelWindow::ToggleOption(int tag) {
  const int version = hooks_.version ? hooks_.version() : 0;
  std::optional<bool> state = ToggleClientOption(desktop_, version, static_cast<ClientOption>(tag));
  clientOption(tag)->setChecked(state.value_or(false));
}

// Unlike ToggleOption, this reads from the window it is given and changes only the boxes. An
// option that cannot be read shows as unticked, just like one that is off.
void CharPanelWindow::RefreshClientOptions(platform::Hwnd client) {
  const int version = hooks_.version ? hooks_.version() : 0;
  for (int tag = 1; tag <= 5; ++tag) {
    std::optional<bool> state =
        ReadClientOption(desktop_, client, version, static_cast<ClientOption>(tag));
    clientOption(tag)->setChecked(state.value_or(false));
  }
}

}  // namespace kestrix::ui

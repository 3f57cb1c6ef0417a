/*
 * Builds the hot-key widgets and keeps them in step with the controller, which owns the state.
 * Clicks go to the controller as SetWanted, Select or Apply, and its listener answers with a
 * record number that Show turns into a refresh of the widgets concerned. Records below
 * kBuiltInCount index the check boxes and key buttons; script records come from StartRecord and
 * PauseRecord and appear in the list. Runner threads enter through Assign, which moves its work to
 * the interface thread. The listeners must be set after the widgets are built, and dropped before
 * the controller goes.
 */
#include "app/ui/hotkeys/hot_keys_panel.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMetaObject>
#include <QScreen>
#include <QVBoxLayout>

#include "app/ui/interface_call.h"
#include "app/ui/text_convert.h"
#include "input/key_names.h"

namespace kestrix::ui {

namespace {

using namespace hotkeys;

constexpr int kListTag = 35;  // sghkScriptHKList's Tag
// The stored columns in the order they are displayed.
constexpr std::array<int, 6> kStoredAtDisplayed = {1, 2, 0, 3, 4, 5};
constexpr const char* kMark = "X";

// The object name is more than a label: the main window finds the sound file button by it, so
// renaming a widget here can cut a connection made elsewhere.
template <typename T>
T* Named(T* widget, const std::string& name) {
  widget->setObjectName(QString::fromStdString(name));
  return widget;
}

}  // namespace

HotKeysPanel::HotKeysPanel(QWidget* mainWindow, platform::Desktop& desktop, RunnerTable& table,
                           RunnerOptions& options)
    : mainWindow_(mainWindow), table_(table), options_(options) {
  // Presses come on the desktop's thread; their events run on the interface thread.
  controller_ = std::make_unique<HotKeyController>(desktop, [this](std::function<void()> step) {
    // Queued on this object, so a step runs later in the panel's own thread and is dropped if the
    // panel has been destroyed by then.
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
  });
  // The widgets must exist before SetLog installs the listener that calls Show, and before the
  // first Show(-1), which fills them all.
  BuildSwitch(mainWindow);
  BuildEditWindow(mainWindow);
  SetLog({});
  Show(-1);
}

HotKeysPanel::~HotKeysPanel() {
  // The recorder's hot keys go first. Emptying the listeners before the controller is destroyed
  // keeps anything it reports while closing down from reaching Show or log_.
  macros.reset();
  controller_->SetListeners({});
  controller_.reset();
}

void HotKeysPanel::SetLog(std::function<void(const std::string&)> log) {
  log_ = std::move(log);
  // Both listeners are handed over together, so the refresh listener has to be given again each
  // time the log changes. With an empty log_ the lines are dropped.
  controller_->SetListeners({[this](int record) { Show(record); },
                             [this](const std::string& line) {
                               if (log_) log_(line);
                             }});
}

void HotKeysPanel::BuildSwitch(QWidget* parent) {
  cbEnableHK_ = Named(new QCheckBox("Включить HotKeys", parent), "cbEnableHK");
  // clicked comes from the user and not from setChecked, so the refresh in Show does not switch
  // the controller again.
  connect(cbEnableHK_, &QCheckBox::clicked, this,
          [this](bool on) { controller_->SetHotKeysOn(on); });
  sbEditHK_ = Named(new QToolButton(parent), "sbEditHK");
  sbEditHK_->setText("HotKeys");
  sbEditHK_->setToolTip("Edit HotKeys");
  sbEditHK_->setCheckable(true);
  connect(sbEditHK_, &QToolButton::clicked, this, [this](bool shown) {
    if (!shown) {
      editWindow_->hide();
      return;
    }
    // Centred over the main window and kept inside its screen.
    QRect area = mainWindow_->screen() ? mainWindow_->screen()->availableGeometry() : QRect();
    // The size hint stands in for the real size, which is not settled before the window is first
    // shown.
    QRect frame(QPoint(), editWindow_->sizeHint());
    frame.moveCenter(mainWindow_->geometry().center());
    if (area.isValid()) {
      // With an area from 0 to 1919 and a window 600 wide, the left edge may go up to 1319, so
      // 1500 becomes 1319. For a window 2000 wide the limit would be -81; the max raises it to 0,
      // since std::clamp needs its upper bound not below the lower.
      frame.moveLeft(std::clamp(frame.left(), area.left(),
                                std::max(area.left(), area.right() - frame.width())));
      frame.moveTop(std::clamp(frame.top(), area.top(),
                               std::max(area.top(), area.bottom() - frame.height())));
    }
    editWindow_->move(frame.topLeft());
    editWindow_->show();
  });
}

void HotKeysPanel::BuildEditWindow(QWidget* mainWindow) {
  editWindow_ = Named(new QDialog(mainWindow, Qt::Tool), "fmEditHotKeys");
  editWindow_->setWindowTitle("Edit HotKeys");
  auto* group = Named(new QGroupBox("HotKeys list", editWindow_), "gbHotKeyList");
  auto* whole = new QVBoxLayout(editWindow_);
  whole->setContentsMargins(0, 0, 0, 0);
  whole->addWidget(group);
  auto* column = new QVBoxLayout(group);
  column->setSpacing(2);
  column->addWidget(BuildBuiltInGrid(group));
  list_ = Named(new QTableWidget(0, 6, group), "sghkScriptHKList");
  list_->setProperty("Tag", kListTag);
  // The labels follow the displayed order; the two blank ones head the start mark and the pause
  // mark.
  list_->setHorizontalHeaderLabels({"N", "Script", "", "Start", "Pause", ""});
  list_->verticalHeader()->hide();
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->verticalHeader()->setDefaultSectionSize(18);
  list_->setMinimumHeight(110);
  // The file name takes the room the others leave: the marks are one letter, the keys
  // as wide as their text.
  QHeaderView* header = list_->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(DisplayedColumn(2), QHeaderView::Stretch);
  header->setMinimumSectionSize(22);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(list_, &QTableWidget::cellClicked, this,
          [this](int row, int column) { ListCellClicked(row, column); });
  column->addWidget(list_, 1);
  column->addWidget(BuildEditFields(group));
  // Closing the window by Escape or its close button ends in finished, which releases the button
  // that opened it.
  connect(editWindow_, &QDialog::finished, this, [this] { sbEditHK_->setChecked(false); });
}

QWidget* HotKeysPanel::BuildBuiltInGrid(QWidget* parent) {
  auto* grid = new QWidget(parent);
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(4);
  layout->setVerticalSpacing(0);
  // The 34 hot keys fill two blocks of 17 rows, each a column of boxes beside a column of keys.
  // Index 20 goes to row 3, with its box in column 2 and its key in column 3.
  constexpr int kRows = 17;
  for (int i = 0; i < kBuiltInCount; ++i) {
    const BuiltInHotKey& b = kBuiltInHotKeys[static_cast<size_t>(i)];
    const std::string name(b.name);
    auto* box =
        Named(new QCheckBox(QString::fromStdString(std::string(b.caption)), grid), "cb" + name);
    // The tag is the index plus one; eventFilter takes the one off again to get the record.
    box->setProperty("Tag", i + 1);
    box->installEventFilter(this);
    auto* key = Named(new QToolButton(grid), "l" + name);
    key->setAutoRaise(true);
    connect(box, &QCheckBox::clicked, this, [this, i](bool on) {
      if (!showing_) controller_->SetWanted(i, on);
    });
    connect(key, &QToolButton::clicked, this, [this, i] { SelectForEditing(i); });
    layout->addWidget(box, i % kRows, (i / kRows) * 2);
    layout->addWidget(key, i % kRows, (i / kRows) * 2 + 1);
    // The hidden pair is still stored in the arrays below, because ShowBuiltIn uses the widgets of
    // each index without a null check.
    if (i == kF) {
      box->hide();
      key->hide();
    }
    checkBoxes_[static_cast<size_t>(i)] = box;
    keyButtons_[static_cast<size_t>(i)] = key;
  }
  return grid;
}

QWidget* HotKeysPanel::BuildEditFields(QWidget* parent) {
  auto* fields = new QWidget(parent);
  auto* layout = new QGridLayout(fields);
  layout->setContentsMargins(0, 0, 0, 0);
  cbHKList_ = Named(new QComboBox(fields), "cbHKList");
  // The rows keep the order of KeyNames, and ShowFields relies on it when it uses keyRow as a row
  // index.
  for (const KeyName& key : KeyNames) cbHKList_->addItem(FromCp1251(std::string(key.name)));
  cbHKList_->setCurrentIndex(-1);
  cbShift_ = Named(new QCheckBox("Shift", fields), "cbShift");
  cbAlt_ = Named(new QCheckBox("Alt", fields), "cbAlt");
  cbCtrl_ = Named(new QCheckBox("Ctrl", fields), "cbCtrl");
  cbHotKeyIsHolded_ = Named(new QCheckBox("Hold", fields), "cbHotKeyIsHolded");
  // Though hidden, the box still carries the hold flag: ShowFields sets it and ApplyClicked reads
  // it back, so an edit hands on the value it was given.
  cbHotKeyIsHolded_->hide();
  eSoundFileSelect_ = Named(new QLineEdit(fields), "eSoundFileSelect");
  // Its click is connected by the main window, which owns the file dialog and passes it to
  // SoundFileSelectClicked.
  auto* browse = Named(new QToolButton(fields), "sbSoundFileSelect");
  browse->setText("...");
  sbApply_ = Named(new QPushButton("Apply", fields), "sbApply");
  sbApply_->setEnabled(false);
  auto* cancel = Named(new QPushButton("Cancel", fields), "sbCancel");
  layout->addWidget(cbHKList_, 0, 0);
  layout->addWidget(cbShift_, 0, 1);
  layout->addWidget(cbAlt_, 0, 2);
  layout->addWidget(cbCtrl_, 0, 3);
  layout->addWidget(cbHotKeyIsHolded_, 0, 4);
  layout->addWidget(eSoundFileSelect_, 1, 0, 1, 3);
  layout->addWidget(browse, 1, 3);
  layout->addWidget(sbApply_, 2, 2);
  layout->addWidget(cancel, 2, 3);
  // A key chosen for the selected hot key can be applied.
  connect(cbHKList_, &QComboBox::activated, this, [this] {
    // activated comes only from a choice by the user, so filling the fields in ShowFields does not
    // enable Apply. A negative Editing() means that no hot key is selected.
    if (controller_->Editing() >= 0) sbApply_->setEnabled(true);
  });
  connect(sbApply_, &QPushButton::clicked, this, [this] { ApplyClicked(); });
  connect(cancel, &QPushButton::clicked, this, [this] {
    // hide() does not emit finished, so the button has to be released here as well.
    editWindow_->hide();
    sbEditHK_->setChecked(false);
  });
  return fields;
}

// A press on a check box also selects its hot key for editing. The event is passed on, so the box
// still gets its click.
bool HotKeysPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    const QVariant tag = watched->property("Tag");
    // The list has a Tag too; its 35 would become record 34, one past the last built-in hot key.
    if (tag.isValid() && watched != list_) SelectForEditing(tag.toInt() - 1);
  }
  return QObject::eventFilter(watched, event);
}

// The inverse of kStoredAtDisplayed, found by search: stored 0, the start mark, is displayed in
// column 2, and stored 2, the file name, in column 1. A column outside 0 to 5 gives -1.
int HotKeysPanel::DisplayedColumn(int stored) {
  for (int d = 0; d < 6; ++d) {
    if (kStoredAtDisplayed[static_cast<size_t>(d)] == stored) return d;
  }
  return -1;
}

int HotKeysPanel::StoredColumn(int displayed) {
  // at() throws for a column out of range; a negative one becomes a huge index and throws as well.
  return kStoredAtDisplayed.at(static_cast<size_t>(displayed));
}

// A negative record refreshes everything, a built-in one its own row, and a script record the
// whole list. showing_ is raised meanwhile so that the boxes' handlers do not take the refresh for
// a user's choice.
void HotKeysPanel::Show(int record) {
  showing_ = true;
  if (record < 0 || record < kBuiltInCount) {
    for (int i = 0; i < kBuiltInCount; ++i) {
      if (record < 0 || record == i) ShowBuiltIn(i);
    }
  }
  if (record < 0 || IsScriptRecord(record)) ShowList();
  cbEnableHK_->setChecked(controller_->HotKeysOn());
  showing_ = false;
}

void HotKeysPanel::ShowBuiltIn(int index) {
  QCheckBox* box = checkBoxes_[static_cast<size_t>(index)];
  box->setChecked(controller_->Wanted(index));
  // With the main switch off the boxes are locked, except the one for kEnableAllHotKeys, which can
  // still be changed.
  box->setEnabled(controller_->HotKeysOn() || index == kEnableAllHotKeys);
  keyButtons_[static_cast<size_t>(index)]->setText(FromCp1251(controller_->FormattedKey(index)));
  if (controller_->Active(index)) ShowKeyInCommand(index);
  if (index == controller_->Editing() && controller_->Wanted(index)) sbApply_->setEnabled(true);
}

// The control that the hot key triggers shows its key, once the control exists.
void HotKeysPanel::ShowKeyInCommand(int index) {
  std::optional<KeyShownIn> where = KeyShownInFor(index);
  if (!where) return;
  // Built from pointer and length, so the name needs no terminating null.
  const QString name =
      QString::fromUtf8(where->control.data(), static_cast<int>(where->control.size()));
  const std::string key = controller_->FormattedKey(index);
  // Actions are tried first, since a QAction is not a QWidget and the second lookup would not find
  // it.
  if (QAction* action = mainWindow_->findChild<QAction*>(name)) {
    const bool caption = where->how == KeyDisplay::CaptionUpToBlank;
    const std::string old = ToCp1251(caption ? action->text() : action->toolTip());
    const QString text = FromCp1251(TextWithKey(where->how, old, key));
    caption ? action->setText(text) : action->setToolTip(text);
    return;
  }
  QWidget* widget = mainWindow_->findChild<QWidget*>(name);
  if (!widget) return;
  if (where->how == KeyDisplay::CaptionUpToBlank) {
    // Only buttons have a caption to change; another kind of widget is left as it is, tooltip
    // included.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      button->setText(FromCp1251(TextWithKey(where->how, ToCp1251(button->text()), key)));
    }
    return;
  }
  widget->setToolTip(FromCp1251(TextWithKey(where->how, ToCp1251(widget->toolTip()), key)));
}

void HotKeysPanel::ShowList() {
  const std::vector<ScriptRow>& rows = controller_->Rows();
  list_->setRowCount(static_cast<int>(rows.size()));
  QFont bold = list_->font();
  bold.setBold(true);
  for (size_t r = 0; r < rows.size(); ++r) {
    const int n = rows[r].number;
    // The array is in stored order, and DisplayedColumn puts each cell in its place. Records are
    // computed from the script's number and not from the row, which may differ.
    const std::array<std::string, 6> stored = {controller_->Wanted(StartRecord(n)) ? kMark : " ",
                                               std::to_string(n),
                                               rows[r].fileName,
                                               controller_->FormattedKey(StartRecord(n)),
                                               controller_->FormattedKey(PauseRecord(n)),
                                               controller_->Wanted(PauseRecord(n)) ? kMark : " "};
    for (int c = 0; c < 6; ++c) {
      auto* item = new QTableWidgetItem(FromCp1251(stored[static_cast<size_t>(c)]));
      if (c == 1 || c == 3 || c == 4) item->setTextAlignment(Qt::AlignCenter);
      if (c == 0 || c == 5) item->setFont(bold);
      // The table takes ownership of the item and deletes the one that was in the cell.
      list_->setItem(static_cast<int>(r), DisplayedColumn(c), item);
    }
  }
}

// The columns are the displayed ones: 2 and 5 toggle the start and pause marks, 3 and 4 select the
// start and pause keys for editing, and the number or file name drops the selection.
void HotKeysPanel::ListCellClicked(int row, int displayedColumn) {
  const std::vector<ScriptRow>& rows = controller_->Rows();
  // The rows belong to the controller, so the index is checked against them and not against the
  // table.
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  const int n = rows[static_cast<size_t>(row)].number;
  switch (displayedColumn) {
    case 2:
    case 5: {
      const int record = displayedColumn == 2 ? StartRecord(n) : PauseRecord(n);
      controller_->SetWanted(record, !controller_->Wanted(record));
      return;
    }
    case 3:
      return SelectForEditing(StartRecord(n));
    case 4:
      return SelectForEditing(PauseRecord(n));
    default:
      controller_->ClearSelection();
      ShowFields(EditFields{});
  }
}

void HotKeysPanel::SelectForEditing(int record) {
  if (record < kBuiltInCount) {
    QCheckBox* box = checkBoxes_[static_cast<size_t>(record)];
    // The key button stays clickable while the switch is off, so the record may belong to a
    // disabled box, which cannot take the focus.
    if (box->isEnabled()) box->setFocus();
  }
  ShowFields(controller_->Select(record));
}

void HotKeysPanel::ShowFields(const EditFields& fields) {
  // Without a key row the index is -1, which leaves the combo box blank.
  cbHKList_->setCurrentIndex(fields.keyRow.value_or(-1));
  cbShift_->setChecked((fields.flags & kShift) != 0);
  cbAlt_->setChecked((fields.flags & kAlt) != 0);
  cbCtrl_->setChecked((fields.flags & kCtrl) != 0);
  eSoundFileSelect_->setText(FromCp1251(fields.soundFile));
  cbHotKeyIsHolded_->setEnabled(fields.holdEnabled);
  cbHotKeyIsHolded_->setChecked(fields.hold);
  sbApply_->setEnabled(fields.applyEnabled);
}

void HotKeysPanel::ApplyClicked() {
  HotKeyEdit edit;
  // With no row chosen the text is empty, and the edit goes to the controller with an empty key.
  edit.key = ToCp1251(cbHKList_->currentText());
  edit.flags =
      static_cast<uint8_t>((cbShift_->isChecked() ? kShift : 0) | (cbAlt_->isChecked() ? kAlt : 0) |
                           (cbCtrl_->isChecked() ? kCtrl : 0));
  edit.soundFile = ToCp1251(eSoundFileSelect_->text());
  edit.hold = cbHotKeyIsHolded_->isChecked();
  controller_->Apply(edit);
}

void HotKeysPanel::SoundFileSelectClicked(
    const std::function<std::string(const std::string&)>& ask) {
  const std::string chosen = ask(ToCp1251(eSoundFileSelect_->text()));
  // An empty answer means the dialog was cancelled and keeps the old file. A chosen one only fills
  // the field; the controller gets it with Apply.
  if (!chosen.empty()) eSoundFileSelect_->setText(FromCp1251(chosen));
}

bool HotKeysPanel::IsKeyName(const std::string& name) {
  return FindKeyName(name).has_value();
}

// Called on a runner's thread. The step captures locals by reference and its result is read
// straight afterwards, so it must have finished before RunOnInterfaceThread returns. If the step
// does not run, the answer stays kNotRegistered.
int HotKeysPanel::Assign(TScanThread& runner, const ScriptHotKey& key) {
  const int slot = table_.SlotOf(runner);
  int result = kNotRegistered;
  RunOnInterfaceThread(
      this, [&] { result = controller_->AssignScriptKey(slot, key.pause, key.flags, key.key); });
  return result;
}

// The main window passes panel.screenshot along with each shot, so new settings count from the
// next press. The quality is copied even when the format is Bmp.
void ApplyScreenshotSettings(HotKeysPanel& panel, const ScreenSaverSettings& s) {
  panel.screenshot.folder = s.path;
  panel.screenshot.dated = s.date;
  panel.screenshot.format = s.jpg ? window::ImageFormat::Jpeg : window::ImageFormat::Bmp;
  panel.screenshot.jpegQuality = s.jpgQuality;
  panel.screenshot.source =
      window::SourceFromScreenType(s.screenType, window::ScreenshotSource::WholeScreen);
}

}  // namespace kestrix::ui

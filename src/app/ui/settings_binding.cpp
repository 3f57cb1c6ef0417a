/*
 * Keeps a handful of widgets and the model in step. An edit in a widget goes through a signal
 * handler into the model, and the model's notification comes back through OnModelChange, which
 * shows the affected part again. The flag showing_ breaks the circle: while values are being put
 * into the widgets, their signals are not taken for edits.
 */
#include "app/ui/settings_binding.h"

#include <QAction>
#include <QSignalBlocker>

#include "app/ui/text_convert.h"

namespace kestrix::ui {

// Subscribes and connects first, then shows the model's present state, so the widgets agree with
// it from the start.
SettingsBinding::SettingsBinding(AppModel& model, Widgets widgets, std::function<int()> shownSlot,
                                 std::function<void(const std::string&)> openRecent)
    : model_(model),
      widgets_(widgets),
      shownSlot_(std::move(shownSlot)),
      openRecent_(std::move(openRecent)) {
  token_ = model_.Subscribe([this](ModelChange change, int slot) { OnModelChange(change, slot); });
  QObject::connect(widgets_.lineDelay, &QLineEdit::textChanged, [this](const QString& text) {
    EditShownSlot([&](ScriptSlot& s) { s.lineDelay = ToCp1251(text); });
  });
  QObject::connect(widgets_.stepMode, &QCheckBox::toggled,
                   [this](bool on) { EditShownSlot([&](ScriptSlot& s) { s.stepMode = on; }); });
  QObject::connect(widgets_.logCommands, &QCheckBox::toggled,
                   [this](bool on) { EditShownSlot([&](ScriptSlot& s) { s.logCommands = on; }); });
  // A checkable button flips itself before it reports the click, so the model knows the
  // pressed state the click asks for.
  QObject::connect(widgets_.start, &QToolButton::toggled, [this](bool on) {
    if (showing_) return;
    RunButtons buttons = model_.Buttons();
    buttons.startPressed = on;
    model_.SetButtons(buttons);
  });
  QObject::connect(widgets_.pause, &QToolButton::toggled, [this](bool on) {
    if (showing_) return;
    RunButtons buttons = model_.Buttons();
    buttons.pausePressed = on;
    model_.SetButtons(buttons);
  });
  ShowSlot();
  ShowButtons();
  ShowRecentFiles();
}

// The subscribed callback holds this object's address, so it must be gone before the object is.
SettingsBinding::~SettingsBinding() {
  model_.Unsubscribe(token_);
}

// The slot is asked for at the moment of the edit, so the change reaches the script shown now.
// With no script shown the edit is dropped.
void SettingsBinding::EditShownSlot(const std::function<void(ScriptSlot&)>& change) {
  if (showing_) return;
  const int slot = shownSlot_();
  if (slot < 0) return;
  model_.ChangeSlot(slot, change);
}

void SettingsBinding::OnModelChange(ModelChange change, int slot) {
  switch (change) {
    case ModelChange::Slot:
      // Changes to other slots have no widget here; they are displayed when their script is shown.
      if (slot == shownSlot_()) ShowSlot();
      break;
    case ModelChange::RunButtons:
      ShowButtons();
      break;
    case ModelChange::RecentFiles:
      ShowRecentFiles();
      break;
    default:
      break;
  }
}

void SettingsBinding::ShowSlot() {
  const int slot = shownSlot_();
  if (slot < 0) return;
  const ScriptSlot& s = model_.Slot(slot);
  // setText and setChecked emit the same signals as the user's edits, so the flag covers all three
  // widgets.
  showing_ = true;
  const QString delay = FromCp1251(s.lineDelay);
  // Setting the same text again would move the caret of a field being typed in.
  if (widgets_.lineDelay->text() != delay) widgets_.lineDelay->setText(delay);
  widgets_.stepMode->setChecked(s.stepMode);
  widgets_.logCommands->setChecked(s.logCommands);
  showing_ = false;
}

void SettingsBinding::ShowButtons() {
  const RunButtons& b = model_.Buttons();
  showing_ = true;
  widgets_.start->setChecked(b.startPressed);
  widgets_.pause->setEnabled(b.pauseEnabled);
  widgets_.pause->setChecked(b.pausePressed);
  showing_ = false;
}

void SettingsBinding::ShowRecentFiles() {
  QMenu* menu = widgets_.recentFiles;
  // The menu is rebuilt from scratch; clearing it also deletes the actions it owns, with their
  // connections.
  menu->clear();
  for (const std::string& path : model_.RecentFiles()) {
    QString caption = FromCp1251(path);
    caption.replace("&", "&&");  // the caption is the path exactly, no accelerator
    QAction* item = menu->addAction(caption);
    // The path is captured by value because the action outlives the loop and the model's list may
    // change meanwhile.
    QObject::connect(item, &QAction::triggered, menu, [this, path] { openRecent_(path); });
  }
}

}  // namespace kestrix::ui

/*
 * Builds tool windows whose buttons each turn into one line of chat text. A click handler composes
 * the text from a fixed command, the speed box, the prefix and suffix fields or the house
 * settings, and hands it to Speak, which sends it to the host's main work window. The house window
 * adds a small editor that writes into the same settings its clicks read. The shared base class
 * also keeps an optional button's caption in step with the main window and reports its own showing
 * and hiding to a listener.
 */
#include "app/ui/assist/control_windows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include "app/assist/tool_placement.h"
#include "app/assist/typing.h"
#include "app/ui/text_convert.h"

namespace kestrix::ui {
namespace {

QString FromView(std::string_view text) {
  // A view need not end in a zero byte, so its length is passed along. The bytes are read as
  // UTF-8, while texts from the settings are code page 1251 and go through FromCp1251.
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace

CommandWindow::CommandWindow(AssistHost& host, const QString& caption, QWidget* parent)
    : QWidget(parent, Qt::Tool), host_(host) {
  setWindowTitle(caption);
}

// Keeps a plain pointer, so mainWindow has to stay alive as long as this window can be shown or
// its button clicked.
void CommandWindow::AddMainWindowButton(QLayout& layout, QWidget& mainWindow) {
  mainWindow_ = &mainWindow;
  mainWindowButton_ = new QPushButton(this);
  mainWindowButton_->setObjectName("btHideMain");
  layout.addWidget(mainWindowButton_);
  connect(mainWindowButton_, &QPushButton::clicked, this, [this] {
    // Qt counts a minimized window as visible, so a click then hides it instead of restoring it.
    mainWindow_->setVisible(!mainWindow_->isVisible());
    ShowMainWindowState();
  });
  ShowMainWindowState();
}

void CommandWindow::ShowMainWindowState() {
  // Windows without the button come here too, from showEvent. The button is made only after
  // mainWindow_ is set, so this one test covers both pointers.
  if (mainWindowButton_) mainWindowButton_->setText(mainWindow_->isVisible() ? "Hide" : "Show");
}

void CommandWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The main window may have gone to the tray or come back meanwhile.
  ShowMainWindowState();
  // The listener is optional, and calling an empty std::function would throw.
  if (shownListener_) shownListener_(true);
}

void CommandWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (shownListener_) shownListener_(false);
}

void CommandWindow::Speak(const std::string& text) {
  const platform::Hwnd window = host_.MainWorkWindow();
  // With no work window the text is dropped silently; the error is shown only when a window exists
  // and the line could not be sent.
  if (window != 0 && !assist::SendChatLine(host_.desktop(), window, text)) {
    host_.ShowError(Utf8ToCp1251(assist::kClientNotAnsweringText));
  }
}

// ---------------------------------------------------------------------------------------

ShipWindow::ShipWindow(AssistHost& host, QWidget* parent, QWidget* mainWindow)
    : CommandWindow(host, "Ship Control", parent) {
  auto* layout = new QVBoxLayout(this);
  speed_ = new QComboBox(this);
  // The row number chosen here is cast straight to assist::ShipSpeed on a click, so the names must
  // stand in the order of that enum.
  for (std::string_view name : assist::kShipSpeedNames) speed_->addItem(FromView(name));
  layout->addWidget(speed_);
  auto* grid = new QGridLayout();
  layout->addLayout(grid);
  int index = 0;
  auto add = [&](std::string_view command) {
    auto* button = new QPushButton(FromView(command), this);
    // The hint doubles as the key by which button() finds this button.
    button->setToolTip(FromView(command));
    // index runs on through both loops, so the orders continue in the row where the movements end.
    // Four buttons fill a row: index 5 lands in row 1, column 1.
    grid->addWidget(button, index / 4, index % 4);
    ++index;
    // The handler keeps its own copy of the command, and reads the speed only when clicked.
    const std::string text(command);
    connect(button, &QPushButton::clicked, this, [this, text] {
      Speak(assist::ShipCommand(text, static_cast<assist::ShipSpeed>(speed_->currentIndex())));
    });
  };
  for (std::string_view command : assist::kShipMovements) add(command);
  for (std::string_view command : assist::kShipOrders) add(command);
  if (mainWindow) AddMainWindowButton(*layout, *mainWindow);
}

QPushButton* ShipWindow::button(const QString& command) {
  for (auto* button : findChildren<QPushButton*>()) {
    if (button->toolTip() == command) return button;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------

HouseWindow::HouseWindow(AssistHost& host, HouseMenuSettings& texts, QWidget* parent,
                         QWidget* mainWindow)
    : CommandWindow(host, MessageOr(214, "House Control"), parent), texts_(texts) {
  auto* layout = new QVBoxLayout(this);
  // Tags count from 1 while the captions count from 0, so tag 1 shows kHouseButtons[0]. The same
  // tag picks the text to speak and the text to edit.
  for (int tag = 1; tag <= static_cast<int>(assist::kHouseButtons.size()); ++tag) {
    auto* button = new QPushButton(FromView(assist::kHouseButtons[tag - 1]), this);
    button->setProperty("tag", tag);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this,
            [this, tag] { Speak(*assist::HouseText(texts_, tag)); });
    connect(button, &QPushButton::customContextMenuRequested, this, [this, tag] { EditText(tag); });
  }
  if (mainWindow) AddMainWindowButton(*layout, *mainWindow);
  // As a Qt::Tool the editor is a separate window although this one owns it, and it stays hidden
  // until EditText shows it. It does not block the house window, so a right click on another
  // button retargets it and drops text not yet stored.
  editor_ = new QWidget(this, Qt::Tool);
  auto* editorLayout = new QVBoxLayout(editor_);
  editorField_ = new QLineEdit(editor_);
  editorLayout->addWidget(editorField_);
  auto* buttons = new QHBoxLayout();
  editorOk_ = new QPushButton("Ok", editor_);
  auto* cancel = new QPushButton("Cancel", editor_);
  buttons->addWidget(editorOk_);
  buttons->addWidget(cancel);
  editorLayout->addLayout(buttons);
  connect(editorOk_, &QPushButton::clicked, this, [this] {
    if (std::string* text = assist::HouseText(texts_, editedTag_))
      *text = ToCp1251(editorField_->text());
    editor_->hide();
  });
  connect(cancel, &QPushButton::clicked, editor_, &QWidget::hide);
}

QPushButton* HouseWindow::button(int tag) {
  for (auto* button : findChildren<QPushButton*>()) {
    // The search also reaches the Hide / Show button and the editor's Ok and Cancel. They have no
    // tag property, which reads as 0, so tags from 1 up never match them.
    if (button->property("tag").toInt() == tag) return button;
  }
  return nullptr;
}

void HouseWindow::EditText(int tag) {
  const std::string* text = assist::HouseText(texts_, tag);
  // Leaves before the caption table is indexed with a tag that has no text.
  if (!text) return;
  editedTag_ = tag;
  editor_->setWindowTitle(FromView(assist::kHouseButtons[tag - 1]));
  editorField_->setText(FromCp1251(*text));
  // Centred under the house window, and on the desktop.
  editor_->adjustSize();
  const QRect frame = frameGeometry();
  // With the frame's centre at x 500 and an editor 200 wide, the left edge is 400. QRect::bottom
  // is the last row inside the frame, so a bottom of 299 puts the editor at 300, touching but not
  // overlapping.
  const QRect under(frame.center().x() - editor_->width() / 2, frame.bottom() + 1, editor_->width(),
                    editor_->height());
  const platform::Rect inside =
      assist::MovedInside(ToRect(under), ToRect(screen()->availableGeometry()));
  // Only the corner is taken from the result; the size stays as adjustSize left it.
  editor_->move(inside.left, inside.top);
  editor_->show();
}

// ---------------------------------------------------------------------------------------

AnimalWindow::AnimalWindow(AssistHost& host, QWidget* parent)
    : CommandWindow(host, MessageOr(474, "Animal & Vendor Control"), parent) {
  auto* layout = new QVBoxLayout(this);
  auto* options = new QGridLayout();
  layout->addLayout(options);
  usePrefix_ = new QCheckBox(this);
  usePrefix_->setChecked(true);
  usePrefix_->setToolTip(QString::fromUtf8("Добавлять префикс"));
  prefix_ = new QLineEdit("all", this);
  prefix_->setToolTip(QString::fromUtf8("Префикс (имя животного или all)"));
  useSuffix_ = new QCheckBox(this);
  useSuffix_->setToolTip(QString::fromUtf8("Добавлять суффикс"));
  suffix_ = new QLineEdit(this);
  suffix_->setToolTip(QString::fromUtf8("Суффикс (обычно цель)"));
  options->addWidget(usePrefix_, 0, 0);
  options->addWidget(prefix_, 0, 1);
  options->addWidget(useSuffix_, 1, 0);
  options->addWidget(suffix_, 1, 1);
  auto* grid = new QGridLayout();
  layout->addLayout(grid);
  int index = 0;
  for (std::string_view command : assist::kPetCommands) {
    auto* button = new QPushButton(FromView(command), this);
    grid->addWidget(button, index / 4, index % 4);
    ++index;
    const std::string text(command);
    // The fields are read at the click, so a changed prefix or suffix applies to the next command.
    // They are converted because Speak expects code page 1251.
    connect(button, &QPushButton::clicked, this, [this, text] {
      assist::PetCommandOptions options;
      options.usePrefix = usePrefix_->isChecked();
      options.prefix = ToCp1251(prefix_->text());
      options.useSuffix = useSuffix_->isChecked();
      options.suffix = ToCp1251(suffix_->text());
      Speak(assist::PetCommand(text, options));
    });
  }
}

QPushButton* AnimalWindow::button(const QString& command) {
  for (auto* button : findChildren<QPushButton*>()) {
    // These buttons have no hint, unlike those of the ship window, so the caption is the key.
    if (button->text() == command) return button;
  }
  return nullptr;
}

}  // namespace kestrix::ui

/*
 * Runs the client start or the login clicking on a worker thread, and edits the list of login
 * servers in a table. A click on either button reaches ModeToggled, which ends the earlier mode
 * and starts a thread that calls back into the group through LoginSession. Those callbacks touch
 * the widgets through steps_, while the running flag and the picked window are atomics both
 * threads use. The steps must be cancelled before the thread is joined and reopened before the
 * next one starts.
 */
#include "app/ui/assist/start_login_group.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/assist/status_line.h"
#include "base/file_paths.h"
#include "base/win32_errors.h"

namespace kestrix::ui {

StartLoginGroup::StartLoginGroup(AssistHost& host, AppModel& model, QWidget* parent)
    : QGroupBox(QString::fromUtf8("Запуск и логин"), parent), host_(host), model_(model) {
  setObjectName("gbStartLoginUO");
  auto* grid = new QGridLayout(this);
  start_ = new QPushButton("Start UO", this);
  start_->setObjectName("sbStartUO");
  login_ = new QPushButton("Login", this);
  login_->setObjectName("sbLoginUO");
  login_->setToolTip(QString::fromUtf8("Нажмите кнопку и выберите окно (Ctrl+A)"));
  for (QPushButton* button : {start_, login_}) button->setCheckable(true);
  path_ = new QLineEdit(this);
  path_->setObjectName("eSUO");
  path_->setText(FromCp1251(model_.ClientPath()));
  connect(path_, &QLineEdit::textEdited, this,
          [this](const QString& text) { model_.SetClientPath(ToCp1251(text)); });
  // Typing can come back here as a model change; the text is then already the same and is left
  // alone, because setText would move the cursor to the end.
  modelToken_ = model_.Subscribe([this](ModelChange change, int) {
    const QString shown = FromCp1251(model_.ClientPath());
    if (change == ModelChange::ClientPath && path_->text() != shown) path_->setText(shown);
  });
  minimized_ = new QCheckBox("Min", this);
  minimized_->setObjectName("cbSUOMin");
  minimized_->setToolTip(QString::fromUtf8("Запускать в свернутом окне"));
  startOnly_ = new QCheckBox("SO", this);
  startOnly_->setObjectName("StartUOOnly");
  startOnly_->setToolTip(QString::fromUtf8("Только запуск, без логина"));
  priority_ = new QSlider(Qt::Horizontal, this);
  priority_->setObjectName("tbUOPriority");
  priority_->setRange(1, 3);
  priority_->setValue(2);
  // The value indexes words from 1, so the slider's range must match the three entries: 3 gives
  // words[2], "выше".
  auto hint = [this](int value) {
    const char* words[] = {"ниже", "нормальный", "выше"};
    priority_->setToolTip(QString::fromUtf8("Приоритет для запускаемых клиентов (") +
                          QString::fromUtf8(words[value - 1]) + ")");
  };
  hint(2);
  connect(priority_, &QSlider::valueChanged, this, hint);
  grid->addWidget(start_, 0, 0);
  grid->addWidget(login_, 0, 1);
  grid->addWidget(minimized_, 0, 2);
  grid->addWidget(startOnly_, 0, 3);
  grid->addWidget(path_, 1, 0, 1, 3);
  grid->addWidget(priority_, 1, 3);
  // setChecked does not emit clicked, so popping a button up in code, as ReleaseButton does, does
  // not enter ModeToggled again.
  connect(start_, &QPushButton::clicked, this, [this](bool down) { ModeToggled(start_, down); });
  connect(login_, &QPushButton::clicked, this, [this](bool down) { ModeToggled(login_, down); });
}

StartLoginGroup::~StartLoginGroup() {
  // The worker uses this object and must be finished before the members go; the model's
  // subscription captures this as well, so it is given back too.
  StopMode();
  model_.Unsubscribe(modelToken_);
}

void StartLoginGroup::Load(const ClientSettings& settings) {
  // A stored value outside the slider's range is pulled to the nearest end: 0 becomes 1 and 9
  // becomes 3.
  priority_->setValue(std::clamp(settings.uoPriority, 1, 3));
  minimized_->setChecked(settings.startUOMinimized);
  startOnly_->setChecked(settings.startUOOnly);
}

void StartLoginGroup::Store(ClientSettings& settings) const {
  settings.uoPriority = priority_->value();
  settings.startUOMinimized = minimized_->isChecked();
  settings.startUOOnly = startOnly_->isChecked();
}

void StartLoginGroup::mouseDoubleClickEvent(QMouseEvent* event) {
  login_->setEnabled(
      assist::LoginModeAllowed(clientOptions_ ? clientOptions_() : assist::ClientOptionStates{}));
  QGroupBox::mouseDoubleClickEvent(event);
}

void StartLoginGroup::ModeToggled(QPushButton* button, bool down) {
  // Even a mode that ended by itself leaves a joinable thread, and assigning a new std::thread
  // over one would terminate the program. Joining first also keeps the old worker's last running_
  // = false from clearing the new mode's flag.
  StopMode();
  // The two buttons exclude each other.
  (button == start_ ? login_ : start_)->setChecked(false);
  button->setChecked(down);
  if (!down) return;
  // StopMode has just cancelled the steps; until they are reopened, Run returns without carrying
  // anything out.
  steps_.Reopen();
  // Set before the thread exists, since ButtonDown answers from it and an early false would read
  // as a released button.
  running_ = true;
  picked_ = 0;
  statusAddress_ = host_.LastMessageAddress();
  platform::Desktop& desktop = host_.desktop();
  if (button == start_) {
    // The widgets are read here, on the interface thread, and the lambda takes a copy, so later
    // edits do not reach a running start.
    assist::ClientStartOptions options;
    options.program = model_.ClientPath();
    options.minimized = minimized_->isChecked();
    options.startOnly = startOnly_->isChecked();
    options.priority = priority_->value();
    thread_ = std::thread([this, &desktop, options] {
      assist::RunClientStart(desktop, options, *this);
      running_ = false;
    });
  } else {
    thread_ = std::thread([this, &desktop] {
      assist::RunClientLogin(desktop, *this);
      running_ = false;
    });
  }
}

void StartLoginGroup::StopMode() {
  // The flag falls first so that a worker asking ButtonDown learns of the end; join then holds the
  // interface thread until the worker returns.
  running_ = false;
  // A step the thread waits for may be waiting behind this very call.
  steps_.Cancel();
  if (thread_.joinable()) thread_.join();
}

bool StartLoginGroup::PickWhileWaiting(platform::Hwnd window) {
  // Zero means no window yet, so the first choice stands for the whole mode and a second Ctrl+A
  // gets false.
  if (!login_->isChecked() || !running_ || picked_ != 0) return false;
  picked_ = window;
  return true;
}

void StartLoginGroup::ReleaseButton() {
  // ButtonDown turns false for the worker at once, while the buttons themselves pop up later on
  // the interface thread.
  running_ = false;
  steps_.Post([this] {
    start_->setChecked(false);
    login_->setChecked(false);
  });
}

std::string StartLoginGroup::Status(const platform::ProcessRef& process) {
  return assist::ReadStatusLine(host_.desktop(), process, statusAddress_).value_or("");
}

void StartLoginGroup::ShowMessage(int message) {
  // The worker is held until ShowError has returned, or let go when the mode is being stopped.
  steps_.Run([this, message] { host_.ShowError(MessageCatalog::Text(message)); });
}

void StartLoginGroup::EndStartMode(std::string error) {
  running_ = false;
  steps_.Post([this, error = std::move(error)] {
    start_->setChecked(false);
    host_.ShowError(error);
  });
}

void StartLoginGroup::StartFailed(uint32_t errorCode) {
  EndStartMode(win32::Describe(errorCode));
}

void StartLoginGroup::RestartsSpent(int refusals) {
  EndStartMode(ToCp1251(QString::fromUtf8("Сервер отказал во входе %1 раз подряд (\"Sorry\"); "
                                          "клиент больше не запускается.")
                            .arg(refusals)));
}

void StartLoginGroup::BindWorkWindow(platform::Hwnd window, platform::ProcessRef process) {
  steps_.Run([this, window, process] { host_.BindMainWorkWindow(window, process); });
}

// ---- the server list -------------------------------------------------------------------

ServerListWindow::ServerListWindow(AssistHost& host, QWidget* parent)
    : QWidget(parent, Qt::Tool), host_(host) {
  setWindowTitle("Select UO server");
  auto* layout = new QVBoxLayout(this);
  path_ = new QLineEdit(this);
  path_->setPlaceholderText("UO path");
  layout->addWidget(path_);
  grid_ = new QTableWidget(0, 4, this);
  grid_->setObjectName("sgLoginLine");
  grid_->setToolTip(QString::fromUtf8("Отметьте крестиком активные адреса"));
  grid_->setHorizontalHeaderLabels(
      {"", MessageOr(403, "Адрес"), MessageOr(404, "Порт"), MessageOr(405, "Коментарий")});
  const int widths[] = {12, 144, 30, 144};
  for (int column = 0; column < 4; ++column) grid_->setColumnWidth(column, widths[column]);
  grid_->verticalHeader()->setSectionsMovable(true);
  layout->addWidget(grid_);
  auto* buttons = new QHBoxLayout();
  layout->addLayout(buttons);
  auto add = [&](const char* caption, auto action) {
    auto* button = new QPushButton(caption, this);
    buttons->addWidget(button);
    connect(button, &QPushButton::clicked, this, action);
  };
  add("Reload", [this] { Reload(); });
  add("Save", [this] { Save(); });
  add("Add Line", [this] { AddLine(); });
  add("Close", [this] { hide(); });
  connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int column) {
    if (column != 0) return;
    QTableWidgetItem* mark = grid_->item(row, 0);
    if (!mark) grid_->setItem(row, 0, mark = new QTableWidgetItem());
    mark->setText(mark->text() == "X" ? "" : "X");
  });
}

void ServerListWindow::Reload() {
  const std::string folder = ToCp1251(path_->text());
  // When reading fails, the grid keeps the rows it had; they are replaced only after a message of
  // 0.
  const assist::ServerListRead read = assist::ReadServerList(folder);
  if (read.message == assist::kConfigMissingMessage) {
    host_.ShowError(MessageCatalog::Text(assist::kConfigMissingMessage) + assist::kLoginConfigName +
                    MessageCatalog::Text(assist::kConfigMissingInMessage) + folder);
    return;
  }
  if (read.message != 0) {
    host_.ShowError(MessageCatalog::Text(read.message));
    return;
  }
  ShowRows(read.rows);
}

void ServerListWindow::ShowRows(const std::vector<assist::ServerLine>& rows) {
  grid_->setRowCount(0);
  for (const assist::ServerLine& row : rows) {
    const int index = grid_->rowCount();
    grid_->insertRow(index);
    grid_->setItem(index, 0, new QTableWidgetItem(row.active ? "X" : ""));
    grid_->setItem(index, 1, new QTableWidgetItem(FromCp1251(row.address)));
    grid_->setItem(index, 2, new QTableWidgetItem(FromCp1251(row.port)));
    grid_->setItem(index, 3, new QTableWidgetItem(FromCp1251(row.comment)));
  }
  // An empty list still gets one blank line to type into.
  if (rows.empty()) AddLine();
}

void ServerListWindow::AddLine() {
  grid_->insertRow(grid_->rowCount());
}

std::vector<assist::ServerLine> ServerListWindow::Rows() const {
  auto text = [this](int row, int column) {
    // A cell nobody filled has no item and reads as empty text, so a blank line from AddLine is
    // returned as an inactive one.
    const QTableWidgetItem* item = grid_->item(row, column);
    return item ? ToCp1251(item->text()) : std::string();
  };
  std::vector<assist::ServerLine> rows;
  // Rows in the order they are shown: dragging moves the sections of the header.
  for (int visual = 0; visual < grid_->rowCount(); ++visual) {
    // With three rows and the last dragged to the top, visual 0 gives logical row 2, so that line
    // comes first in the result.
    const int row = grid_->verticalHeader()->logicalIndex(visual);
    rows.push_back({text(row, 0) == "X", text(row, 1), text(row, 2), text(row, 3)});
  }
  return rows;
}

void ServerListWindow::Save() {
  const std::string folder = ToCp1251(path_->text());
  const int message = assist::WriteServerList(folder, Rows());
  // This failure names the path that could not be written; other failures show their text alone,
  // and success shows nothing.
  if (message == assist::kConfigNotWrittenMessage) {
    host_.ShowError(MessageCatalog::Text(message) +
                    ScriptPathText(assist::LoginConfigPath(folder)));
  } else if (message != 0) {
    host_.ShowError(MessageCatalog::Text(message));
  }
}

}  // namespace kestrix::ui

/*
 * Builds a grid of clicker rows and runs each from its own timer. A click on a start button, real
 * or through ToggleRow, leads to StartRow, which hands the fields and the target window to the
 * row's logic and arms the timer; Tick then lets the logic act and either sets the next interval
 * or stops the row. The rows share the host, the random source and the click point.
 */
#include "app/ui/assist/clickers_panel.h"

#include <QGridLayout>
#include <QLabel>

#include "app/assist/auto_move.h"
#include "app/assist/typing.h"
#include "app/ui/text_convert.h"
#include "base/message_catalog.h"
#include "input/key_names.h"

namespace kestrix::ui {
namespace {

QString RowName(const char* prefix, int row) {
  return QString(prefix) + QString::number(row);
}

}  // namespace

ClickersPanel::ClickersPanel(AssistHost& host, QWidget* parent) : QWidget(parent), host_(host) {
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QString::fromUtf8("Интервал")), 0, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("Количество повторений")), 0, 2);
  for (int row = 0; row < assist::kClickerRows; ++row) BuildRow(row);
}

void ClickersPanel::BuildRow(int row) {
  // The cast relies on the constructor having installed the grid as this widget's layout before it
  // builds rows.
  auto* grid = static_cast<QGridLayout*>(layout());
  Row& r = rows_[row];
  r.logic = assist::ClickerRow(row);
  r.start = new QPushButton(QString::fromUtf8("Старт"), this);
  r.start->setObjectName(RowName("btS", row));
  r.start->setCheckable(true);
  r.interval = new QLineEdit(QString::fromStdString(assist::DefaultClickInterval(row)), this);
  r.interval->setObjectName(RowName("ed", row));
  r.count = new QLineEdit("-1", this);
  r.count->setObjectName(RowName("ec", row));
  r.count->setToolTip(QString::fromUtf8("Количество повторений"));
  r.action = new QComboBox(this);
  r.action->setObjectName(RowName("cb", row));
  // The captions must stay in the order of the ClickKind values, because FieldsOf casts the chosen
  // index to that type.
  if (row == 0) {
    for (const char* caption : assist::kClickKindCaptions)
      r.action->addItem(QString::fromUtf8(caption));
  } else {
    for (const KeyName& key : KeyNames) {
      r.action->addItem(QString::fromUtf8(key.name.data(), static_cast<int>(key.name.size())));
    }
  }
  // Must follow the filling: a combo box selects its first item by itself when it is added, and
  // the row should start with no choice.
  r.action->setCurrentIndex(-1);
  r.timer = new QTimer(this);
  grid->addWidget(r.start, row + 1, 0);
  grid->addWidget(r.interval, row + 1, 1);
  grid->addWidget(r.count, row + 1, 2);
  grid->addWidget(r.action, row + 1, 3);
  if (row != 0) {
    r.backspace = new QCheckBox("BS", this);
    r.backspace->setObjectName(RowName("cbS", row));
    r.backspace->setToolTip(
        QString::fromUtf8("Посылать BackSpace после посылки буквенно-цифровой клавиши"));
    grid->addWidget(r.backspace, row + 1, 4);
  }
  // `clicked` comes from user clicks and click(), not from setChecked, so the setChecked calls in
  // StartRow and StopRow do not run this again.
  connect(r.start, &QPushButton::clicked, this, [this, row] {
    // The click has already flipped the button; the row follows it.
    rows_[row].start->isChecked() ? StartRow(row) : StopRow(row);
  });
  connect(r.timer, &QTimer::timeout, this, [this, row] { Tick(row); });
}

// Tick passes the stored point each time, so a point picked while row 0 runs is used from its next
// tick.
void ClickersPanel::SetClickPoint(platform::Point point) {
  clickPoint_ = point;
  rows_[0].start->setToolTip(QString::fromStdString(assist::FormatMovePoint(point)));
}

assist::ClickerFields ClickersPanel::FieldsOf(int row) const {
  const Row& r = rows_[row];
  assist::ClickerFields fields;
  fields.interval = ToCp1251(r.interval->text());
  fields.count = ToCp1251(r.count->text());
  if (row == 0) {
    // With nothing chosen, clickKind keeps its default.
    if (r.action->currentIndex() >= 0) {
      fields.clickKind = static_cast<assist::ClickKind>(r.action->currentIndex());
    }
  } else {
    fields.key = r.action->currentText().toStdString();
    fields.backspace = r.backspace->isChecked();
  }
  return fields;
}

void ClickersPanel::ToggleRow(int row) {
  rows_[row].start->click();
}

void ClickersPanel::StartRow(int row) {
  Row& r = rows_[row];
  // The window is looked up once, at the start; later ticks do not pass it again.
  const platform::Hwnd window =
      assist::UsesSecondWindow(row) ? host_.SecondWindow() : host_.MainWorkWindow();
  int64_t first = 0;
  const int message = r.logic.Start(FieldsOf(row), window, random_, first);
  if (message != 0) {
    // The click has already pressed the button, so a refused start must release it.
    r.start->setChecked(false);
    std::string text = MessageCatalog::Text(message);
    if (message == assist::kNoWorkWindowMessage) {
      text += assist::UsesSecondWindow(row) ? "\"Ctrl+B\"" : "\"Ctrl+A\"";
    }
    host_.ShowError(text);
    return;
  }
  r.timer->start(static_cast<int>(first));
  // The interval stays editable during a run, and Tick reads the fields anew each time.
  r.action->setEnabled(false);
  r.count->setEnabled(false);
}

// Also called for rows that are not running, by StopAll.
void ClickersPanel::StopRow(int row) {
  Row& r = rows_[row];
  r.logic.Stop();
  r.timer->stop();
  r.start->setChecked(false);
  r.action->setEnabled(true);
  r.count->setEnabled(true);
}

void ClickersPanel::StopAll() {
  for (int row = 0; row < assist::kClickerRows; ++row) StopRow(row);
}

void ClickersPanel::Tick(int row) {
  const assist::ClickerTick tick =
      rows_[row].logic.Tick(FieldsOf(row), host_.desktop(), random_, clickPoint_);
  if (tick.stopped) {
    // Stopping comes before the messages, so the timer cannot fire again while an error box is
    // open.
    StopRow(row);
    if (tick.message != 0) host_.ShowError(MessageCatalog::Text(tick.message));
    if (tick.notAnswered) host_.ShowError(Utf8ToCp1251(assist::kClientNotAnsweringText));
    return;
  }
  // On a running timer this restarts the wait with the new length, so each pause can differ.
  rows_[row].timer->setInterval(static_cast<int>(tick.nextInterval));
}

}  // namespace kestrix::ui

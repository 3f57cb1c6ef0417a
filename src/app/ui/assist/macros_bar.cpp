/*
 * Shows a frameless row of buttons and types a stored record of lines when one is clicked. Button
 * n, counted from 1, stands for records_[n - 1] in running, editing and captions alike. A right
 * click loads the record into one shared editor, whose Ok writes it back and renames the button.
 * Mouse events from the bar and its buttons pass through one event filter, which restores the full
 * height and restarts the countdown that TimerTick runs down.
 */
#include "app/ui/assist/macros_bar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/text_convert.h"

namespace kestrix::ui {
namespace {

constexpr int kButtonWidth = 67;
constexpr int kFullHeight = 22;
constexpr int kCollapsedHeight = 3;
constexpr int kTicksBeforeCollapse = 10;
// Counted in QString characters, before the line is converted to code page 1251.
constexpr int kMostLineCharacters = 255;

}  // namespace

MacrosBar::MacrosBar(AssistHost& host, int count, std::vector<MacroButton> records, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      host_(host),
      records_(std::move(records)) {
  setWindowTitle("Macros");
  // Gives each button exactly one record: with a count of 5 and three records, two empty ones are
  // added, and records beyond the count are dropped. A negative count becomes 0, since the cast
  // would turn it into a huge size.
  records_.resize(static_cast<size_t>(std::max(count, 0)));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (int number = 1; number <= count; ++number) {
    auto* button = new QPushButton(CaptionOf(records_[number - 1]), this);
    button->setFixedSize(kButtonWidth, kFullHeight);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    // The buttons fill the bar without margins or gaps, so the mouse is mostly over them and their
    // events have to be watched as well.
    button->installEventFilter(this);
    layout->addWidget(button);
    buttons_.push_back(button);
    connect(button, &QPushButton::clicked, this, [this, number] { RunMacro(number); });
    connect(button, &QPushButton::customContextMenuRequested, this,
            [this, number] { EditMacro(number); });
  }
  // Without tracking, Qt reports moves over a widget only while a mouse button is held.
  setMouseTracking(true);
  installEventFilter(this);
  setFixedHeight(kFullHeight);
  BuildEditor();
}

QString MacrosBar::CaptionOf(const MacroButton& record) const {
  if (record.name.empty()) {
    return QString::fromUtf8(assist::kMacroPlaceholder.data(),
                             static_cast<int>(assist::kMacroPlaceholder.size()));
  }
  return FromCp1251(record.name);
}

QString MacrosBar::FittedName(const QString& name) const {
  const QFontMetrics metrics(font());
  // The caption of an empty record is the placeholder, so its width in the bar's font is the
  // limit.
  const int room = metrics.horizontalAdvance(CaptionOf({}));
  QString fitted = name;
  while (!fitted.isEmpty() && metrics.horizontalAdvance(fitted) > room) fitted.chop(1);
  return fitted;
}

void MacrosBar::RunMacro(int number) {
  const platform::Hwnd window = host_.CurrentScriptWindow();
  if (window == 0) {
    host_.ShowError(MessageCatalog::Text(assist::kMacroNoWindowMessage));
    return;
  }
  assist::TypeMacro(host_.desktop(), window, records_.at(number - 1), WaitAnswering);
}

void MacrosBar::BuildEditor() {
  editor_ = new QWidget(this, Qt::Tool);
  editor_->setWindowTitle("Options");
  auto* layout = new QVBoxLayout(editor_);
  name_ = new QLineEdit(editor_);
  name_->setPlaceholderText("Button Name:");
  enter_ = new QCheckBox("Press [Enter]", editor_);
  enter_->setToolTip(QString::fromUtf8("Нажимать [Enter] в конце каждой строки "));
  pause_ = new QLineEdit(editor_);
  pause_->setToolTip(QString::fromUtf8("Пауза между строками в миллисекундах"));
  lines_ = new QPlainTextEdit(editor_);
  ok_ = new QPushButton("Ok", editor_);
  auto* cancel = new QPushButton("Cancel", editor_);
  for (QWidget* widget : std::initializer_list<QWidget*>{name_, enter_, pause_, lines_}) {
    layout->addWidget(widget);
  }
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, [this] { StoreEdit(); });
  connect(cancel, &QPushButton::clicked, editor_, &QWidget::hide);
}

void MacrosBar::EditMacro(int number) {
  // The only link between the editor and a record: Ok stores into the button opened last, and
  // opening another replaces text not yet stored.
  edited_ = number;
  const MacroButton& record = records_.at(number - 1);
  name_->setText(FromCp1251(record.name));
  enter_->setChecked(record.enter);
  pause_->setText(FromCp1251(record.pause));
  QStringList lines;
  // Empty strings stay as blank lines, so line i of the editor keeps matching strings[i].
  for (const std::string& line : record.strings) lines << FromCp1251(line);
  lines_->setPlainText(lines.join('\n'));
  editor_->show();
}

void MacrosBar::StoreEdit() {
  // Needs an earlier EditMacro; with the initial edited_ of 0 the index would wrap round and at()
  // would throw.
  MacroButton& record = records_.at(edited_ - 1);
  record.enter = enter_->isChecked();
  // The name is cut before it is stored, so the record holds just what the button shows.
  record.name = ToCp1251(FittedName(name_->text()));
  record.pause = ToCp1251(pause_->text());
  const QStringList lines = lines_->toPlainText().split('\n');
  // Runs over the record's slots, not the typed lines: lines beyond the slots are dropped, and
  // slots without a line are emptied, which clears their old text.
  for (size_t i = 0; i < record.strings.size(); ++i) {
    const auto index = static_cast<qsizetype>(i);
    record.strings[i] =
        index < lines.size() ? ToCp1251(lines[index].left(kMostLineCharacters)) : "";
  }
  editor_->hide();
  buttons_.at(edited_ - 1)->setText(CaptionOf(record));
}

void MacrosBar::MouseMovedOver() {
  setFixedHeight(kFullHeight);
  countdown_ = kTicksBeforeCollapse;
}

void MacrosBar::TimerTick() {
  // Zero means no countdown is running, either before the first touch or after the collapse. From
  // 10, the tenth tick reaches 0 and shrinks the bar once.
  if (countdown_ == 0) return;
  if (--countdown_ == 0) setFixedHeight(kCollapsedHeight);
}

bool MacrosBar::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed and then passed on, so the buttons still get their clicks and
  // hover.
  if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) MouseMovedOver();
  return QWidget::eventFilter(watched, event);
}

}  // namespace kestrix::ui

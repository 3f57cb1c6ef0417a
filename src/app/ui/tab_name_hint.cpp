#include "app/ui/tab_name_hint.h"

#include <QEvent>
#include <QMouseEvent>

namespace kestrix::ui {

TabNameHint::TabNameHint(QTabBar* row, std::function<QString(int index)> fileName)
    : QObject(row), row_(row), fileName_(std::move(fileName)) {
  // The label has no parent to delete it, so the destructor does; the timer belongs to this
  // object.
  window_ = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
  window_->setObjectName("hintTabFileName");
  window_->setAlignment(Qt::AlignCenter);
  window_->setAutoFillBackground(true);
  timer_ = new QTimer(this);
  timer_->setObjectName("tHintTimer");
  timer_->setInterval(kTickMs);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
  // Without tracking, moves arrive only while a button is held.
  row_->setMouseTracking(true);
  row_->installEventFilter(this);
}

TabNameHint::~TabNameHint() {
  delete window_;
}

bool TabNameHint::eventFilter(QObject* watched, QEvent* event) {
  if (watched == row_) {
    if (event->type() == QEvent::MouseMove) {
      MouseMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (event->type() == QEvent::Leave) {
      MouseLeft();
    } else if (event->type() == QEvent::Enter) {
      mouseInside_ = true;
    }
  }
  // False lets the row handle its events as usual.
  return false;
}

void TabNameHint::MouseMoved(QPoint point) {
  mouseInside_ = true;
  const int tab = row_->tabAt(point);
  if (tab < 0) {
    Close();
    lastTab_ = -1;
    return;
  }
  // Moving within one tab neither restarts the time nor reopens a hint that has run out.
  if (tab == lastTab_) return;
  lastTab_ = tab;
  const QString text = fileName_ ? fileName_(tab) : QString();
  if (text.isEmpty()) {
    Close();
  } else {
    Show(text);
  }
}

// Leaving the row forgets the hinted tab; the timer closes the hint at its next tick.
void TabNameHint::MouseLeft() {
  mouseInside_ = false;
  lastTab_ = -1;
}

void TabNameHint::Tick() {
  ++ticks_;
  // 15 ticks of 200 ms make 3 seconds.
  if (ticks_ >= kTicksShown || !mouseInside_) Close();
}

void TabNameHint::Close() {
  timer_->stop();
  window_->hide();
}

void TabNameHint::ShowText(const QString& text) {
  lastTab_ = -1;
  Close();
  mouseInside_ = true;
  Show(text);
}

// 8 pixels below the row, at its left edge, as large as the text plus 6 by 2 pixels.
void TabNameHint::Show(const QString& text) {
  window_->setText(text);
  const QSize textSize = window_->fontMetrics().size(Qt::TextSingleLine, text);
  window_->resize(textSize + QSize(6, 2));
  window_->move(row_->mapToGlobal(QPoint(0, row_->height() + 8)));
  window_->show();
  ticks_ = 0;
  timer_->start();
}

}  // namespace kestrix::ui

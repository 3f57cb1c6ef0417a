#include "app/ui/script_tab_bar.h"

#include <QMouseEvent>
#include <QPainter>

namespace kestrix::ui {

namespace {
const QColor kStartGreen(41, 214, 0);
const QColor kStopRed(215, 0, 0);
}  // namespace

ScriptTabBar::Box ScriptTabBar::BoxAt(QPoint point, int* index) const {
  const int tab = tabAt(point);
  if (index) *index = tab;
  if (!showButtons || tab < 0) return Box::None;
  const QRect r = tabRect(tab);
  if (point.y() < r.bottom() - kButtonBand + 1) return Box::None;
  const int x = point.x();
  if (x >= r.left() + 2 && x <= r.left() + 10) return Box::Start;
  if (x >= r.right() - 10 && x <= r.right() - 2) return Box::Stop;
  return Box::None;
}

void ScriptTabBar::paintEvent(QPaintEvent* event) {
  QTabBar::paintEvent(event);
  if (!marks || (!showUnsaved && !showButtons)) return;
  QPainter painter(this);
  for (int i = 0; i < count(); ++i) {
    const QRect r = tabRect(i);
    if (showUnsaved && marks(i).modified) {
      const int bottom = currentIndex() == i ? r.top() + 6 : r.top() + 7;
      painter.fillRect(QRect(QPoint(r.right() - 7, r.top() + 2), QPoint(r.right() - 2, bottom)),
                       Qt::red);
    }
    if (showButtons) {
      const int top = r.bottom() - kButtonBand + 1;
      painter.fillRect(QRect(QPoint(r.left() + 2, top), QPoint(r.left() + 10, r.bottom())),
                       kStartGreen);
      painter.fillRect(QRect(QPoint(r.right() - 10, top), QPoint(r.right() - 2, r.bottom())),
                       kStopRed);
    }
  }
}

// A press on a box must not switch tabs.
void ScriptTabBar::mousePressEvent(QMouseEvent* event) {
  if (BoxAt(event->position().toPoint(), nullptr) != Box::None) {
    event->accept();
    return;
  }
  QTabBar::mousePressEvent(event);
}

void ScriptTabBar::mouseReleaseEvent(QMouseEvent* event) {
  int index = -1;
  const Box box = BoxAt(event->position().toPoint(), &index);
  if (released) released(index);
  if (box == Box::Start && startClicked) startClicked(index);
  if (box == Box::Stop && stopClicked) stopClicked(index);
  if (box != Box::None) {
    event->accept();
    return;
  }
  QTabBar::mouseReleaseEvent(event);
}

}  // namespace kestrix::ui

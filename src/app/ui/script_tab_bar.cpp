/*
 * Draws the script tabs and turns clicks on their start and stop boxes into callbacks. Painting
 * goes in two passes, first the tabs and captions through the style, then the unsaved markers and
 * boxes on top. BoxAt uses the same geometry as the painting, and both mouse handlers ask it
 * whether to take the event themselves or leave it to QTabBar.
 */
#include "app/ui/script_tab_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <algorithm>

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
  // bottom() is the last row inside the tab: with bottom 22 the band covers rows 17 to 22, which
  // is 6 pixels.
  if (point.y() < r.bottom() - kButtonBand + 1) return Box::None;
  const int x = point.x();
  if (x >= r.left() + 2 && x <= r.left() + 10) return Box::Start;
  if (x >= r.right() - 10 && x <= r.right() - 2) return Box::Stop;
  return Box::None;
}

QFont ScriptTabBar::TabFont(int index) const {
  QFont f = font();
  if (boldSelectedOnly) f.setBold(index == currentIndex());
  return f;
}

int ScriptTabBar::RowHeight() const {
  return boldSelectedOnly ? kTabHeight + 4 : kTabHeight + 1;
}

// Tabs are 22 pixels high and at least 23 wide; the row leaves room for the selected
// tab's extra pixel.
QSize ScriptTabBar::tabSizeHint(int index) const {
  // The width is measured in bold for each tab, so that a caption turning bold on selection does
  // not shift the row.
  QFont bold = font();
  bold.setBold(true);
  const int textWidth = QFontMetrics(bold).horizontalAdvance(tabText(index));
  return {std::max(kMinTabWidth, textWidth + 12), kTabHeight + 1};
}

QRect ScriptTabBar::DrawnRect(int index) const {
  QRect r = tabRect(index);
  if (index != currentIndex()) r.setHeight(kTabHeight);
  return r;
}

// Each tab is drawn by hand so that its caption can take its own font, and the selected
// tab's caption sits 2 pixels higher.
void ScriptTabBar::paintEvent(QPaintEvent* event) {
  Q_UNUSED(event);
  {
    // The block ends this painter before the next one opens, as a widget takes one active painter
    // at a time.
    QStylePainter tabs(this);
    for (int i = 0; i < count(); ++i) {
      QStyleOptionTab option;
      initStyleOption(&option, i);
      option.rect = DrawnRect(i);
      tabs.drawControl(QStyle::CE_TabBarTabShape, option);
      // Moved after the shape is drawn, so the caption alone shifts.
      if (i == currentIndex() && option.rect.top() > 1) option.rect.translate(0, -2);
      tabs.setFont(TabFont(i));
      tabs.drawControl(QStyle::CE_TabBarTabLabel, option);
    }
  }
  if (!marks || (!showUnsaved && !showButtons)) return;
  QPainter painter(this);
  for (int i = 0; i < count(); ++i) {
    const QRect r = tabRect(i);
    if (showUnsaved && marks(i).modified) {
      // Both corners belong to the rectangle: the marker is 5 rows high on the selected tab and 6
      // on the others.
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
  // Told of each release first, box or not; the start and stop calls follow, and a box is found
  // only over a tab, so their index is valid.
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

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
constexpr int kCaptionPadding = 6;  // beside the caption's text, each side
}  // namespace

void ScriptTabBar::SetMarksShown(bool unsaved, bool buttons) {
  if (unsaved == showUnsaved_ && buttons == showButtons_) return;
  showUnsaved_ = unsaved;
  showButtons_ = buttons;
  setFixedHeight(RowHeight());
  // Setting the elide mode makes the bar measure its tabs again.
  setElideMode(Qt::ElideNone);
  update();
}

int ScriptTabBar::CaptionHeight() const {
  QFont bold = font();
  bold.setBold(true);
  return QFontMetrics(bold).height() + 2;
}

int ScriptTabBar::TabHeight() const {
  if (!showButtons_) return kTabHeight;
  return std::max(kTabHeight, 2 + CaptionHeight() + kButtonBand + 1);
}

int ScriptTabBar::RowHeight() const {
  return boldSelectedOnly ? TabHeight() + 4 : TabHeight() + 1;
}

QRect ScriptTabBar::BoxRect(int index, Box box) const {
  if (box == Box::None || index < 0 || index >= count()) return {};
  const QRect r = DrawnRect(index);
  const int top = r.bottom() - kButtonBand + 1;
  const int left = box == Box::Start ? r.left() + kBoxInset : r.right() - kBoxInset - kBoxWidth + 1;
  return {left, top, kBoxWidth, kButtonBand - 1};
}

ScriptTabBar::Box ScriptTabBar::BoxAt(QPoint point, int* index) const {
  const int tab = tabAt(point);
  if (index) *index = tab;
  if (!showButtons_ || tab < 0) return Box::None;
  // The band is the whole bottom of the tab: a click just beside a box still counts.
  const QRect r = DrawnRect(tab);
  if (point.y() < r.bottom() - kButtonBand + 1) return Box::None;
  const int x = point.x();
  if (x >= r.left() && x <= BoxRect(tab, Box::Start).right()) return Box::Start;
  if (x >= BoxRect(tab, Box::Stop).left() && x <= r.right()) return Box::Stop;
  return Box::None;
}

QFont ScriptTabBar::TabFont(int index) const {
  QFont f = font();
  if (boldSelectedOnly) f.setBold(index == currentIndex());
  return f;
}

// Wide enough for the bold caption, the unsaved marker on either side of it, and the two
// boxes below; at least 23 pixels.
QSize ScriptTabBar::tabSizeHint(int index) const {
  QFont bold = font();
  bold.setBold(true);
  const int textWidth = QFontMetrics(bold).horizontalAdvance(tabText(index));
  const int marker = showUnsaved_ ? kUnsavedSize + 2 : 0;
  int width = std::max(kMinTabWidth, textWidth + 2 * (kCaptionPadding + marker));
  if (showButtons_) width = std::max(width, 2 * (kBoxInset + kBoxWidth) + 8);
  return {width, TabHeight() + 1};
}

QRect ScriptTabBar::DrawnRect(int index) const {
  QRect r = tabRect(index);
  if (index != currentIndex()) r.setHeight(TabHeight());
  return r;
}

QRect ScriptTabBar::CaptionRect(int index) const {
  QRect r = DrawnRect(index).adjusted(2, 2, -2, 0);
  if (showButtons_) r.setBottom(r.bottom() - kButtonBand);
  if (showUnsaved_) r.adjust(kUnsavedSize + 1, 0, -(kUnsavedSize + 1), 0);
  if (index == currentIndex() && r.top() > 1) r.translate(0, -2);
  return r;
}

// Each tab is drawn by hand: the style draws its shape, the caption is centred in the
// room the marks leave, in its own font and colour, never elided.
void ScriptTabBar::paintEvent(QPaintEvent* event) {
  Q_UNUSED(event);
  {
    QStylePainter tabs(this);
    for (int i = 0; i < count(); ++i) {
      QStyleOptionTab option;
      initStyleOption(&option, i);
      option.rect = DrawnRect(i);
      tabs.drawControl(QStyle::CE_TabBarTabShape, option);
      tabs.setFont(TabFont(i));
      tabs.setPen(tabTextColor(i).isValid() ? tabTextColor(i)
                                            : palette().color(QPalette::WindowText));
      tabs.drawText(CaptionRect(i), Qt::AlignCenter | Qt::TextSingleLine, tabText(i));
    }
  }
  if (!marks || (!showUnsaved_ && !showButtons_)) return;
  QPainter painter(this);
  for (int i = 0; i < count(); ++i) {
    const QRect r = tabRect(i);
    if (showUnsaved_ && marks(i).modified) {
      const int bottom = currentIndex() == i ? r.top() + 6 : r.top() + 7;
      painter.fillRect(QRect(QPoint(r.right() - 7, r.top() + 2), QPoint(r.right() - 2, bottom)),
                       Qt::red);
    }
    if (showButtons_) {
      painter.fillRect(BoxRect(i, Box::Start), kStartGreen);
      painter.fillRect(BoxRect(i, Box::Stop), kStopRed);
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

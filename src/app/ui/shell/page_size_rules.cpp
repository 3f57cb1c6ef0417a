#include "app/ui/shell/page_size_rules.h"

#include <QEvent>
#include <QWindowStateChangeEvent>

namespace kestrix::ui {

PageSizeRules::PageSizeRules(QMainWindow& window, QTabWidget& pages, QWidget* scriptPage)
    : QObject(&window),
      window_(window),
      pages_(pages),
      scriptPage_(scriptPage),
      scriptSize_(window.size()) {
  window_.setMinimumSize(kWindowMinimum);
  pages_.setMinimumSize(kPagesMinimum);
  window_.installEventFilter(this);
  onScriptPage_ = pages_.currentWidget() == scriptPage_;
  QObject::connect(&pages_, &QTabWidget::currentChanged, this,
                   [this](int index) { PageChanged(index); });
}

QSize PageSizeRules::ScriptPageSize() const {
  return onScriptPage_ && !window_.isMaximized() ? window_.size() : scriptSize_;
}

void PageSizeRules::PageChanged(int index) {
  const bool toScript = pages_.widget(index) == scriptPage_;
  if (toScript && !onScriptPage_) {
    EnterScriptPage();
  } else if (!toScript && onScriptPage_) {
    LeaveScriptPage();
  } else if (!toScript) {
    FitCompactPage();  // from one compact page to another
  }
}

// Off the script page the window and the pages take a compact fixed size, the one the
// page asks for (at least the minimum): the window can be moved but not resized or
// maximized.
void PageSizeRules::LeaveScriptPage() {
  applying_ = true;
  if (!window_.isMaximized()) scriptSize_ = window_.size();
  if (window_.isMaximized()) window_.showNormal();
  FitCompactPage();
  onScriptPage_ = false;
  applying_ = false;
}

void PageSizeRules::FitCompactPage() {
  const bool applying = applying_;
  applying_ = true;
  // The page's own size with the page tabs around it, and the window's menu and frame
  // around those; each at least its minimum.
  QWidget* page = pages_.currentWidget();
  const QSize tabs = pages_.size() - (page ? page->size() : QSize());
  const QSize pages = pages_.minimumSize().expandedTo(page ? page->sizeHint() + tabs : QSize());
  const QSize compact = window_.minimumSize().expandedTo(pages + (window_.size() - pages_.size()));
  pages_.setMaximumSize(pages);
  window_.setMaximumSize(compact);
  window_.resize(compact);
  applying_ = applying;
}

void PageSizeRules::EnterScriptPage() {
  applying_ = true;
  onScriptPage_ = true;
  pages_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  window_.resize(scriptSize_);
  if (maximized_) window_.showMaximized();
  applying_ = false;
}

// Maximizing and restoring on the script page are the user's: the size before the
// maximize is remembered, and whether the window is maximized.
bool PageSizeRules::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::WindowStateChange && !applying_ &&
      onScriptPage_) {
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    const bool nowMaximized = window_.isMaximized();
    if (nowMaximized && !change->oldState().testFlag(Qt::WindowMaximized)) {
      const QSize normal = window_.normalGeometry().size();
      if (normal.isValid() && !normal.isEmpty()) scriptSize_ = normal;
    }
    maximized_ = nowMaximized;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kestrix::ui

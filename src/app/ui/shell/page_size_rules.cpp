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
  if (toScript == onScriptPage_) return;
  if (toScript) {
    EnterScriptPage();
  } else {
    LeaveScriptPage();
  }
}

// Off the script page the window and the pages take their minimum size as their fixed
// size: the window can be moved but not resized or maximized. The minimum is the one set,
// or more where the page's panels need more to be shown whole.
void PageSizeRules::LeaveScriptPage() {
  applying_ = true;
  if (!window_.isMaximized()) scriptSize_ = window_.size();
  const QSize pages = pages_.minimumSize().expandedTo(pages_.minimumSizeHint());
  const QSize compact = window_.minimumSize().expandedTo(window_.minimumSizeHint());
  pages_.setMaximumSize(pages);
  if (window_.isMaximized()) window_.showNormal();
  window_.setMaximumSize(compact);
  window_.resize(compact);
  onScriptPage_ = false;
  applying_ = false;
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

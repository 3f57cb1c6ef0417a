#pragma once
// The file-name hint of the number row: a small window just below the row that names the
// file of the tab under the mouse. It appears when the mouse moves onto another tab and
// goes when the mouse moves off the tabs, after 3 seconds, or soon after the mouse has
// left the row (a 200 ms timer looks).
#include <QLabel>
#include <QObject>
#include <QTabBar>
#include <QTimer>
#include <functional>

namespace kestrix::ui {

class TabNameHint : public QObject {
 public:
  static constexpr int kTickMs = 200;
  static constexpr int kTicksShown = 15;

  // fileName gives the name (without folder) to show for a tab; empty: no hint.
  TabNameHint(QTabBar* row, std::function<QString(int index)> fileName);
  ~TabNameHint() override;

  void MouseMoved(QPoint point);  // tScriptMouseMove
  void MouseLeft();
  void Tick();  // tHintTimerTimer
  void Close();
  // A command's template from the editor, shown in the same window for the same time,
  // counted as if the mouse were over the row.
  void ShowText(const QString& text);
  QLabel* window() const { return window_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Show(const QString& text);

  QTabBar* row_;
  std::function<QString(int)> fileName_;
  QLabel* window_;
  QTimer* timer_;
  int lastTab_ = -1;
  int ticks_ = 0;
  bool mouseInside_ = false;
};

}  // namespace kestrix::ui

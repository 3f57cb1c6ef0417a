#pragma once
// The row of script tabs. Besides the captions it draws, when asked, the unsaved marker
// (a red square in the top right corner) and the start and stop boxes in the bottom 6
// pixels of each tab; a click on a box starts or stops that tab's script without
// switching to the tab.
#include <QTabBar>
#include <functional>

namespace kestrix::ui {

struct TabMarks {
  bool running = false;
  bool paused = false;
  bool modified = false;
};

class ScriptTabBar : public QTabBar {
 public:
  static constexpr int kButtonBand = 6;

  explicit ScriptTabBar(QWidget* parent) : QTabBar(parent) {}

  bool showUnsaved = false;
  bool showButtons = false;
  std::function<TabMarks(int index)> marks;
  std::function<void(int index)> startClicked;
  std::function<void(int index)> stopClicked;
  // Every mouse release over the row, with the tab under it (-1 for none).
  std::function<void(int index)> released;

  enum class Box { None, Start, Stop };
  // Which box of a tab a point of the row lies in.
  Box BoxAt(QPoint point, int* index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kestrix::ui

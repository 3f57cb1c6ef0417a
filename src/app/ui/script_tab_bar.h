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
  static constexpr int kTabHeight = 22;
  static constexpr int kMinTabWidth = 23;

  explicit ScriptTabBar(QWidget* parent) : QTabBar(parent) {}

  // The description row sets the selected tab's caption bold and the others plain; the
  // number row has every caption in its own (bold) font.
  bool boldSelectedOnly = false;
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
  // Where a tab is drawn: 22 pixels high, the selected one a pixel taller at the bottom.
  QRect DrawnRect(int index) const;
  // The font a tab's caption is drawn in.
  QFont TabFont(int index) const;
  // The height of the row as the layout keeps it: one row of tabs and the selected tab's
  // extra pixel (the description row: 22 a row plus 4).
  int RowHeight() const;

 protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kestrix::ui

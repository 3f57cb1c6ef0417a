#pragma once
// The row of script tabs. Besides the captions it draws, when asked, the unsaved marker
// (a red square in the top right corner) and the start and stop boxes along the bottom
// of each tab; a click on a box starts or stops that tab's script without switching to
// the tab.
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
  static constexpr int kTabHeight = 22;
  static constexpr int kMinTabWidth = 23;
  // The start and stop boxes: a band along the tab's bottom, a box at each end of it,
  // large enough to be hit with a mouse. The tab grows to hold them beside its caption.
  static constexpr int kButtonBand = 9;
  static constexpr int kBoxWidth = 13;
  static constexpr int kBoxInset = 2;
  static constexpr int kUnsavedSize = 6;

  // Captions are never elided: the tabs are as wide as their captions.
  explicit ScriptTabBar(QWidget* parent) : QTabBar(parent) { setElideMode(Qt::ElideNone); }

  // The description row sets the selected tab's caption bold and the others plain; the
  // number row has every caption in its own (bold) font.
  bool boldSelectedOnly = false;
  bool showUnsaved() const { return showUnsaved_; }
  bool showButtons() const { return showButtons_; }
  // The marks make room for themselves: the tabs are laid out again and the row takes its
  // new height at once.
  void SetMarksShown(bool unsaved, bool buttons);
  std::function<TabMarks(int index)> marks;
  std::function<void(int index)> startClicked;
  std::function<void(int index)> stopClicked;
  // Every mouse release over the row, with the tab under it (-1 for none).
  std::function<void(int index)> released;

  enum class Box { None, Start, Stop };
  // Which box of a tab a point of the row lies in.
  Box BoxAt(QPoint point, int* index) const;
  QRect BoxRect(int index, Box box) const;
  // Where a tab is drawn: the tab height, the selected one a pixel taller at the bottom.
  QRect DrawnRect(int index) const;
  // Where a tab's caption is drawn: above the boxes and clear of the unsaved marker.
  QRect CaptionRect(int index) const;
  // The font a tab's caption is drawn in.
  QFont TabFont(int index) const;
  // A tab's height without the selected tab's extra pixel: 22, or with the boxes the
  // caption's line and the band below it.
  int TabHeight() const;
  // The height of the row as the layout keeps it: one row of tabs and the selected tab's
  // extra pixel (the description row: a row of tabs plus 4).
  int RowHeight() const;

 protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int CaptionHeight() const;
  bool showUnsaved_ = false;
  bool showButtons_ = false;
};

}  // namespace kestrix::ui

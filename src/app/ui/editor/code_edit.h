#pragma once
// A plain-text editor made for script lines: a gutter numbering lines from 0, Tab to the
// next tab stop in blanks, Enter indenting like the line above, and the key steps of the
// script page (Ctrl+F, Ctrl+H, the caret-line indicator) as callbacks.
#include <QPlainTextEdit>
#include <functional>

namespace kestrix::ui {

class CodeEdit : public QPlainTextEdit {
 public:
  explicit CodeEdit(QWidget* parent);

  void SetGutterVisible(bool visible);
  bool GutterVisible() const { return gutterVisible_; }
  int GutterWidth() const;
  void SetTabWidth(int blanks);
  int TabWidth() const { return tabWidth_; }
  void SetEditorFont(const QFont& font);

  // Ctrl+F and Ctrl+H (no other modifier).
  std::function<void()> onFind, onReplace;
  // The caret line to show, counted from 0.
  std::function<void(int line)> onCaretLineShown;
  // After a key was released (the command hint).
  std::function<void()> onKeyReleased;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Gutter;
  void PaintGutter(QPaintEvent* event);
  void UpdateGutterWidth();
  void ShowCaretLine(int line);
  void InsertTab();
  void BreakLine();

  Gutter* gutter_;
  bool gutterVisible_ = true;
  int tabWidth_ = 4;
};

}  // namespace kestrix::ui

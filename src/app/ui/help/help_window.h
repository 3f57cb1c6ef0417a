#pragma once
// The help window: the manual of the script language and the program, followed by the
// change history, in a read-only view with a find box above it. Made on first use; the
// menu item and Escape hide it.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QWidget>
#include <memory>

#include "app/ui/help/text_finder.h"

namespace kestrix::ui {

class HelpWindow : public QWidget {
 public:
  HelpWindow(QWidget* owner, TextFinder& finder);

  // Loads the text anew, shows the window and gives the find box the focus.
  void ShowHelp();
  // A taskbar button of its own, or none (a tool window).
  void SetOnTaskbar(bool onTaskbar);
  void bFindNextClick();
  QTextBrowser* view() const { return view_; }

  // The manual and the history as the program holds them (Markdown).
  static QString HelpText();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TextFinder& finder_;
  QTextBrowser* view_ = nullptr;
  QLineEdit* eFindText_ = nullptr;
  QCheckBox* cbCaseSens_ = nullptr;
  QRadioButton* rbFindUp_ = nullptr;
  QRadioButton* rbFindDown_ = nullptr;
  QPushButton* bFindNext_ = nullptr;
};

}  // namespace kestrix::ui

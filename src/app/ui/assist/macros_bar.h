#pragma once
// The macro bar: a thin stay-on-top strip of buttons, each typing up to three prepared
// lines into the current script's work window. A right click edits a button; the bar
// shrinks to a 3-pixel strip a second after the mouse leaves it.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <vector>

#include "app/assist/macro_typing.h"
#include "app/settings.h"
#include "app/ui/assist/assist_host.h"

namespace kestrix::ui {

class MacrosBar : public QWidget {
 public:
  // count buttons (assist::MacroButtonCount of the screen's width); buttons 1 to count
  // take the records given (the settings file's Makros_ sections).
  MacrosBar(AssistHost& host, int count, std::vector<MacroButton> records,
            QWidget* parent = nullptr);

  // The records the bar holds, for "save macros".
  const std::vector<MacroButton>& records() const { return records_; }
  QPushButton* button(int number) { return buttons_.at(number - 1); }
  void RunMacro(int number);
  void EditMacro(int number);

  // The editor window ("Options") and its fields.
  QWidget* editor() { return editor_; }
  QLineEdit* editorName() { return name_; }
  QCheckBox* editorEnter() { return enter_; }
  QLineEdit* editorPause() { return pause_; }
  QPlainTextEdit* editorLines() { return lines_; }
  QPushButton* editorOk() { return ok_; }

  // The strip's height: 22 while the mouse was over it lately, 3 after ten ticks of the
  // main window's 100 ms timer (the bar keeps its full height until first touched).
  void MouseMovedOver();
  void TimerTick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildEditor();
  void StoreEdit();
  QString CaptionOf(const MacroButton& record) const;
  // The name cut from its end until it is drawn no wider than the placeholder.
  QString FittedName(const QString& name) const;

  AssistHost& host_;
  std::vector<MacroButton> records_;
  std::vector<QPushButton*> buttons_;
  int edited_ = 0;
  int countdown_ = 0;
  QWidget* editor_ = nullptr;
  QLineEdit* name_ = nullptr;
  QCheckBox* enter_ = nullptr;
  QLineEdit* pause_ = nullptr;
  QPlainTextEdit* lines_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace kestrix::ui

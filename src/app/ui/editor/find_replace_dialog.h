#pragma once
// The modeless find and replace dialogs: the find text, the replace text (replace only),
// match case, the direction (down at first) and whole word, shown but not offered. Each
// button hands a request to whoever owns the dialog; the editor here, the help window too.
#include <QDialog>
#include <functional>

#include "app/ui/editor/text_search.h"

class QLineEdit;
class QCheckBox;
class QRadioButton;

namespace kestrix::ui {

class FindReplaceDialog : public QDialog {
 public:
  enum class Mode { Find, Replace };
  FindReplaceDialog(Mode mode, QWidget* parent);

  void SetFindText(const QString& text);
  void SetDown(bool down);
  void SetMatchCase(bool matchCase);
  // The request of a button, as the dialog's fields stand.
  FindRequest Request(FindAction action) const;
  // Opens the dialog without blocking, or raises it.
  void Open();

  std::function<void(const FindRequest&)> onRequest;

 private:
  void Send(FindAction action);

  QLineEdit* find_;
  QLineEdit* replace_ = nullptr;
  QCheckBox* matchCase_;
  QRadioButton* down_;
};

}  // namespace kestrix::ui

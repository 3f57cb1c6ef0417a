/*
 * Puts the script editor on a QPlainTextEdit, turning Qt's text into 1251 lines and back. A user's
 * edit raises the change count and calls the handler, while SetLines mutes both during its own
 * replacement. The unsaved mark is the Qt document's flag, separate from the count, so clearing it
 * after a save leaves earlier readings of the count comparable.
 */
#include "app/ui/script_editor.h"

#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/ui/language_apply.h"
#include "app/ui/text_convert.h"

namespace kestrix::ui {

PlainScriptEditor::PlainScriptEditor(QWidget* parent) : edit_(new QPlainTextEdit(parent)) {
  edit_->setObjectName("mmScript");
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The editor's own menu speaks the interface language, not Qt's.
  edit_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(edit_, &QWidget::customContextMenuRequested, edit_, [this](QPoint at) {
    QMenu* menu = edit_->createStandardContextMenu(at);
    // popup returns at once, so the menu, made anew for each request, has to free itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    TranslateStandardEditMenu(*menu);
    menu->popup(edit_->viewport()->mapToGlobal(at));
  });
  QObject::connect(edit_->document(), &QTextDocument::contentsChanged, edit_, [this] {
    if (replacing_) return;
    ++changes_;
    if (onChange_) onChange_();
  });
}

std::vector<std::string> PlainScriptEditor::Lines() const {
  std::vector<std::string> lines;
  const QTextDocument* document = edit_->document();
  // An empty document still has one block; without this test it would give one empty line instead
  // of none.
  if (document->isEmpty()) return lines;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    lines.push_back(ToCp1251(block.text()));
  }
  return lines;
}

void PlainScriptEditor::SetLines(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text << FromCp1251(line);
  // setPlainText emits contentsChanged before it returns, so the flag has to surround it. It also
  // resets the document's modified flag, hence the reading before and the restoring after.
  replacing_ = true;
  const bool modified = Modified();
  edit_->setPlainText(text.join('\n'));
  edit_->document()->setModified(modified);
  replacing_ = false;
}

int PlainScriptEditor::CaretLine() const {
  return edit_->textCursor().blockNumber();
}
int PlainScriptEditor::CaretColumn() const {
  return edit_->textCursor().positionInBlock();
}

void PlainScriptEditor::SetCaret(int column, int line) {
  QTextBlock block = edit_->document()->findBlockByNumber(line);
  if (!block.isValid()) return;
  QTextCursor cursor(block);
  // A block's length counts its line end: "abc" has length 4, so column 10 becomes 3, the end of
  // the text. A line past the last one leaves the caret where it was.
  cursor.setPosition(block.position() + std::min(column, block.length() - 1));
  edit_->setTextCursor(cursor);
}

void PlainScriptEditor::MarkLine(int line) {
  SetCaret(0, line);
  edit_->ensureCursorVisible();
}

bool PlainScriptEditor::Modified() const {
  return edit_->document()->isModified();
}
void PlainScriptEditor::SetModified(bool modified) {
  edit_->document()->setModified(modified);
}

void PlainScriptEditor::SetEditable(bool enabled, bool readOnly) {
  edit_->setEnabled(enabled);
  edit_->setReadOnly(readOnly);
}

}  // namespace kestrix::ui

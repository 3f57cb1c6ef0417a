#include "app/ui/editor/code_edit.h"

#include <QPainter>
#include <QTextBlock>

namespace kestrix::ui {

class CodeEdit::Gutter : public QWidget {
 public:
  explicit Gutter(CodeEdit* edit) : QWidget(edit), edit_(edit) { setObjectName("gutter"); }
  QSize sizeHint() const override { return {edit_->GutterWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { edit_->PaintGutter(event); }

 private:
  CodeEdit* edit_;
};

namespace {

constexpr int kGutterRightOffset = 2;
constexpr int kGutterMinDigits = 2;

QFont GutterFont() {
  QFont font("Courier New");
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(11);
  return font;
}

bool OnlyControl(const QKeyEvent* event, Qt::Key key) {
  return event->key() == key && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

}  // namespace

CodeEdit::CodeEdit(QWidget* parent) : QPlainTextEdit(parent), gutter_(new Gutter(this)) {
  setObjectName("mmScript");
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setTabChangesFocus(false);
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateGutterWidth(); });
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    if (dy != 0) {
      gutter_->scroll(0, dy);
    } else {
      gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    }
  });
  UpdateGutterWidth();
}

void CodeEdit::SetGutterVisible(bool visible) {
  gutterVisible_ = visible;
  gutter_->setVisible(visible);
  UpdateGutterWidth();
}

// Wide enough for the highest line number, at least two digits.
int CodeEdit::GutterWidth() const {
  if (!gutterVisible_) return 0;
  const int highest = std::max(blockCount() - 1, 0);
  const int digits = std::max(static_cast<int>(QString::number(highest).size()), kGutterMinDigits);
  return QFontMetrics(GutterFont()).horizontalAdvance(QLatin1Char('9')) * digits +
         kGutterRightOffset + 4;
}

void CodeEdit::UpdateGutterWidth() {
  setViewportMargins(GutterWidth(), 0, 0, 0);
  const QRect area = contentsRect();
  gutter_->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

void CodeEdit::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  UpdateGutterWidth();
}

void CodeEdit::PaintGutter(QPaintEvent* event) {
  QPainter painter(gutter_);
  painter.fillRect(event->rect(), palette().color(QPalette::Button));
  painter.setFont(GutterFont());
  painter.setPen(palette().color(QPalette::ButtonText));
  QTextBlock block = firstVisibleBlock();
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  const int lineHeight = fontMetrics().height();
  while (block.isValid() && top <= event->rect().bottom()) {
    const int height = qRound(blockBoundingRect(block).height());
    if (block.isVisible() && top + height >= event->rect().top()) {
      painter.drawText(0, top, gutter_->width() - kGutterRightOffset, lineHeight,
                       Qt::AlignRight | Qt::AlignVCenter, QString::number(block.blockNumber()));
    }
    block = block.next();
    top += height;
  }
}

void CodeEdit::SetTabWidth(int blanks) {
  tabWidth_ = std::clamp(blanks, 1, 32);
  setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * tabWidth_);
}

void CodeEdit::SetEditorFont(const QFont& font) {
  setFont(font);
  SetTabWidth(tabWidth_);
  UpdateGutterWidth();
}

void CodeEdit::ShowCaretLine(int line) {
  if (onCaretLineShown) onCaretLineShown(std::max(line, 0));
}

// Blanks up to the next multiple of the tab width.
void CodeEdit::InsertTab() {
  QTextCursor cursor = textCursor();
  const int column = cursor.hasSelection() ? cursor.selectionStart() - cursor.block().position()
                                           : cursor.positionInBlock();
  cursor.insertText(QString(tabWidth_ - column % tabWidth_, ' '));
  setTextCursor(cursor);
}

// The new line starts with the blanks and tabs that start the line it was broken from.
void CodeEdit::BreakLine() {
  QTextCursor cursor = textCursor();
  const QString line = cursor.block().text();
  int indent = 0;
  while (indent < line.size() && (line[indent] == ' ' || line[indent] == '\t')) ++indent;
  indent = std::min(indent, cursor.positionInBlock());
  cursor.insertText("\n" + line.left(indent));
  setTextCursor(cursor);
}

// Ctrl+A and Ctrl+B belong to the main menu (the work window's selection): the editor does
// not claim them before the menu's shortcuts, and still selects all when no menu has them.
bool CodeEdit::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (OnlyControl(key, Qt::Key_A) || OnlyControl(key, Qt::Key_B)) {
      event->ignore();
      return true;
    }
  }
  return QPlainTextEdit::event(event);
}

void CodeEdit::keyPressEvent(QKeyEvent* event) {
  const QTextCursor cursor = textCursor();
  if (event->key() == Qt::Key_Up) {
    ShowCaretLine(cursor.blockNumber() == 0 ? 0 : cursor.blockNumber() - 1);
  } else if (event->key() == Qt::Key_Down) {
    const bool last = cursor.blockNumber() == blockCount() - 1;
    ShowCaretLine(last ? cursor.blockNumber() : cursor.blockNumber() + 1);
  }
  if (OnlyControl(event, Qt::Key_F)) {
    if (onFind) onFind();
    return;
  }
  if (OnlyControl(event, Qt::Key_H)) {
    // Taken whole, so it types no backspace; the next real Backspace still deletes.
    if (onReplace) onReplace();
    return;
  }
  if (isReadOnly()) return QPlainTextEdit::keyPressEvent(event);
  if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier) return InsertTab();
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      !(event->modifiers() & ~Qt::KeypadModifier)) {
    return BreakLine();
  }
  QPlainTextEdit::keyPressEvent(event);
}

void CodeEdit::keyReleaseEvent(QKeyEvent* event) {
  QPlainTextEdit::keyReleaseEvent(event);
  switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      ShowCaretLine(textCursor().blockNumber());
      break;
    default:
      break;
  }
  if (onKeyReleased) onKeyReleased();
}

void CodeEdit::mousePressEvent(QMouseEvent* event) {
  QPlainTextEdit::mousePressEvent(event);
  ShowCaretLine(textCursor().blockNumber());
}

void CodeEdit::mouseReleaseEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseReleaseEvent(event);
  ShowCaretLine(textCursor().blockNumber());
}

}  // namespace kestrix::ui

#include "app/ui/editor/script_highlighter.h"

#include <QPalette>

namespace kestrix::ui {

namespace {

// Colour values keep red in the low byte; a system colour stands for the window colour.
QColor ColourOf(int value, const QColor& window) {
  if (value < 0) return window;
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QTextCharFormat FormatOf(const AttributeLook& look) {
  QTextCharFormat format;
  const QPalette palette;
  format.setForeground(ColourOf(look.foreground, palette.color(QPalette::Text)));
  if (look.background >= 0) format.setBackground(ColourOf(look.background, QColor()));
  format.setFontWeight(look.style & kBold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(look.style & kItalic);
  format.setFontUnderline(look.style & kUnderline);
  format.setFontStrikeOut(look.style & kStrikeOut);
  return format;
}

// The tokenizer tells only ASCII characters apart; every other one is a symbol, so each
// becomes one byte above 127, which keeps the positions those of the QString.
void Narrow(const QString& text, std::string& narrow) {
  narrow.resize(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    narrow[static_cast<size_t>(i)] = c < 0x80 ? static_cast<char>(c) : '\x80';
  }
}

}  // namespace

ScriptHighlighter::ScriptHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
  SetLooks(HighlighterLooks());
}

void ScriptHighlighter::SetLooks(const HighlighterLooks& looks) {
  looks_ = looks;
  for (size_t i = 0; i < kTokenAttributeCount; ++i) {
    formats_[i] = FormatOf(looks_.Look(static_cast<TokenAttribute>(i)));
  }
  rehighlight();
}

void ScriptHighlighter::highlightBlock(const QString& text) {
  const int previous = previousBlockState();
  const auto state = previous < 0 ? LineState::Normal : static_cast<LineState>(previous);
  tokens_.clear();
  Narrow(text, narrow_);
  const LineState next = TokenizeLine(narrow_, state, tokens_);
  for (const Token& token : tokens_) setFormat(token.start, token.length, Format(token.attribute));
  setCurrentBlockState(static_cast<int>(next));
}

}  // namespace kestrix::ui

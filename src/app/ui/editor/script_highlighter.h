#pragma once
// Colours script lines by the script tokenizer; an open block or brace comment is the
// block state carried to the next line.
#include <QSyntaxHighlighter>
#include <array>

#include "app/script_tokens.h"

namespace kestrix::ui {

class ScriptHighlighter : public QSyntaxHighlighter {
 public:
  explicit ScriptHighlighter(QTextDocument* document);
  void SetLooks(const HighlighterLooks& looks);
  const HighlighterLooks& Looks() const { return looks_; }
  // The format drawn for an attribute.
  const QTextCharFormat& Format(TokenAttribute attribute) const {
    return formats_[static_cast<size_t>(attribute)];
  }

 protected:
  void highlightBlock(const QString& text) override;

 private:
  HighlighterLooks looks_;
  std::array<QTextCharFormat, kTokenAttributeCount> formats_;
  std::vector<Token> tokens_;
  std::string narrow_;
};

}  // namespace kestrix::ui

#pragma once
// Finding a text in a text view: what the help window's find box asks for. The help
// window holds a finder through this interface, so that the editor's find dialog can
// take its place.
#include <QString>
#include <QTextEdit>

namespace kestrix::ui {

struct FindQuery {
  QString text;
  bool caseSensitive = false;
  bool down = true;
};

class TextFinder {
 public:
  virtual ~TextFinder() = default;
  // Selects the next occurrence from the caret on; nothing found: beeps, leaves nothing
  // selected and returns false.
  virtual bool FindNext(QTextEdit& view, const FindQuery& request) = 0;
};

// The finder of the text's own document.
class DocumentFinder : public TextFinder {
 public:
  bool FindNext(QTextEdit& view, const FindQuery& request) override;
};

}  // namespace kestrix::ui

#pragma once
// The script editor shared by all tabs, as the main window uses it. Lines are 1251 text.
// The code editor (editor/script_code_editor.h) implements it.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestrix::ui {

class ScriptEditor {
 public:
  virtual ~ScriptEditor() = default;
  virtual QWidget* widget() = 0;
  virtual std::vector<std::string> Lines() const = 0;
  // Replaces the text; neither a user's change nor an unsaved change.
  virtual void SetLines(const std::vector<std::string>& lines) = 0;
  virtual void Clear() = 0;
  // Caret as column and line, both 0-based.
  virtual int CaretLine() const = 0;
  virtual int CaretColumn() const = 0;
  virtual void SetCaret(int column, int line) = 0;
  // The caret to the start of a line, scrolled into view (the running script's line).
  virtual void MarkLine(int line) = 0;
  // Unsaved changes.
  virtual bool Modified() const = 0;
  virtual void SetModified(bool modified) = 0;
  // Counts the user's changes; two equal readings mean no change in between.
  virtual uint64_t ChangeCount() const = 0;
  virtual void SetEditable(bool enabled, bool readOnly) = 0;
  virtual bool IsEditorEnabled() const = 0;
  virtual bool IsReadOnly() const = 0;
  // Called after each change by the user.
  virtual void OnChange(std::function<void()> handler) = 0;
};

}  // namespace kestrix::ui

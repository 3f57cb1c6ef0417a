#pragma once
// The script editor of the main window: the code editor with its highlighter, the command
// menu of templates, command hints, Format and Remove formatting, find and replace and the
// font. It implements the editor interface the main window uses.
#include <QMenu>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/script_tokens.h"
#include "app/ui/editor/code_edit.h"
#include "app/ui/editor/find_replace_dialog.h"
#include "app/ui/editor/script_highlighter.h"
#include "app/ui/editor/text_search.h"
#include "app/ui/script_editor.h"
#include "plugins/plugin_manager.h"

namespace kestrix::ui {

class ScriptCodeEditor : public ScriptEditor, public FindTarget {
 public:
  explicit ScriptCodeEditor(QWidget* parent);
  ~ScriptCodeEditor() override;

  // The editor interface.
  QWidget* widget() override { return edit_; }
  std::vector<std::string> Lines() const override;
  void SetLines(const std::vector<std::string>& lines) override;
  void Clear() override { SetLines({}); }
  int CaretLine() const override;
  int CaretColumn() const override;
  void SetCaret(int column, int line) override;
  void MarkLine(int line) override;
  bool Modified() const override;
  void SetModified(bool modified) override;
  uint64_t ChangeCount() const override { return changes_; }
  void SetEditable(bool enabled, bool readOnly) override;
  bool IsEditorEnabled() const override { return edit_->isEnabled(); }
  bool IsReadOnly() const override { return edit_->isReadOnly(); }
  void OnChange(std::function<void()> handler) override { onChange_ = std::move(handler); }

  // The search target.
  QString Text() const override { return edit_->toPlainText(); }
  int SelectionStart() const override { return edit_->textCursor().selectionStart(); }
  int SelectionEnd() const override { return edit_->textCursor().selectionEnd(); }
  void Select(int start, int end) override;
  void ReplaceRange(int start, int end, const QString& text) override;
  bool ReadOnly() const override { return edit_->isReadOnly(); }

  CodeEdit& edit() { return *edit_; }
  ScriptHighlighter& highlighter() { return *highlighter_; }
  QMenu& commandMenu() { return *menu_; }
  FindReplaceDialog& findDialog() { return *findDialog_; }
  FindReplaceDialog& replaceDialog() { return *replaceDialog_; }

  void SetTabSize(int blanks);
  void SetGutterVisible(bool visible) { edit_->SetGutterVisible(visible); }
  void SetEditorFont(const QFont& font) { edit_->SetEditorFont(font); }
  void SetCommandHints(bool on) { commandHints_ = on; }

  // A template's caption (UTF-8) inserted by the menu's rules.
  void InsertTemplate(const std::string& caption);
  void Format();
  void RemoveFormatting();
  // The template a hint shows after a key, or empty when none.
  QString CommandHint() const;
  void ChooseFont();

  // Where the editor reports: the caret line for the indicator, a hint, a message of
  // Format, a font chosen (name and size to remember).
  std::function<void(int line)> onCaretLine;
  std::function<void(const QString& text)> onHint;
  std::function<void(const QString& text)> onMessage;
  std::function<void(const QFont& font)> onFontChosen;
  // Whether a lower-case word is a reserved word or a command; the loaded plug-ins.
  std::function<bool(const std::string& word)> isKnownWord;
  std::function<std::vector<plugins::PluginInfo>()> loadedPlugins;

 private:
  void BuildMenu();
  void FillPluginMenu(QMenu* menu);
  void OpenFind(FindReplaceDialog& dialog);
  void ReplaceLines(int first, int last, const std::vector<std::string>& lines);
  std::pair<int, int> SelectedLines() const;
  void Report(const QString& text);

  CodeEdit* edit_;
  ScriptHighlighter* highlighter_;
  QMenu* menu_;
  std::unique_ptr<FindReplaceDialog> findDialog_, replaceDialog_;
  uint64_t changes_ = 0;
  bool replacing_ = false;
  bool commandHints_ = false;
  std::function<void()> onChange_;
};

}  // namespace kestrix::ui

#include "app/ui/editor/script_code_editor.h"

#include <QMessageBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/command_templates.h"
#include "app/script_format.h"
#include "app/ui/editor/font_dialog.h"
#include "app/ui/text_convert.h"

namespace kestrix::ui {

namespace {

bool IsWordChar(QChar c) {
  return c.isLetterOrNumber() || c == '_';
}

QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.c_str());
}

void AddTemplates(QMenu* menu, const std::vector<TemplateEntry>& entries,
                  const std::function<void(const std::string&)>& choose,
                  const std::function<void(QMenu*)>& pluginsMenu) {
  for (const TemplateEntry& entry : entries) {
    if (entry.separator) {
      menu->addSeparator();
    } else if (entry.submenu) {
      QMenu* submenu = menu->addMenu(Utf8(entry.caption));
      // The game's templates, which the option to hide the game's controls hides.
      if (entry.caption == "Ultima Online") submenu->setObjectName("miUltimaOnline");
      if (entry.caption == "Plugins") {
        submenu->setObjectName("miPlugins");
        QObject::connect(submenu, &QMenu::aboutToShow, submenu,
                         [submenu, pluginsMenu] { pluginsMenu(submenu); });
      }
      AddTemplates(submenu, entry.items, choose, pluginsMenu);
    } else {
      const std::string caption = entry.caption;
      QObject::connect(menu->addAction(Utf8(caption)), &QAction::triggered, menu,
                       [choose, caption] { choose(caption); });
    }
  }
}

}  // namespace

ScriptCodeEditor::ScriptCodeEditor(QWidget* parent)
    : edit_(new CodeEdit(parent)),
      highlighter_(new ScriptHighlighter(edit_->document())),
      menu_(new QMenu(edit_)),
      findDialog_(std::make_unique<FindReplaceDialog>(FindReplaceDialog::Mode::Find, edit_)),
      replaceDialog_(std::make_unique<FindReplaceDialog>(FindReplaceDialog::Mode::Replace, edit_)) {
  QFont font("Courier New");
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(9);
  edit_->SetEditorFont(font);
  edit_->SetTabWidth(4);
  edit_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(edit_, &QWidget::customContextMenuRequested, menu_,
                   [this](const QPoint& at) { menu_->popup(edit_->mapToGlobal(at)); });
  QObject::connect(edit_->document(), &QTextDocument::contentsChanged, edit_, [this] {
    if (replacing_) return;
    ++changes_;
    if (onChange_) onChange_();
  });
  edit_->onCaretLineShown = [this](int line) {
    if (onCaretLine) onCaretLine(line);
  };
  edit_->onFind = [this] { OpenFind(*findDialog_); };
  edit_->onReplace = [this] { OpenFind(*replaceDialog_); };
  edit_->onKeyReleased = [this] {
    if (!commandHints_ || !onHint) return;
    const QString hint = CommandHint();
    if (!hint.isEmpty()) onHint(hint);
  };
  for (FindReplaceDialog* dialog : {findDialog_.get(), replaceDialog_.get()}) {
    dialog->onRequest = [this](const FindRequest& request) { FindAndReplace(*this, request); };
  }
  BuildMenu();
}

ScriptCodeEditor::~ScriptCodeEditor() = default;

std::vector<std::string> ScriptCodeEditor::Lines() const {
  std::vector<std::string> lines;
  const QTextDocument* document = edit_->document();
  if (document->isEmpty()) return lines;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    lines.push_back(ToCp1251(block.text()));
  }
  return lines;
}

void ScriptCodeEditor::SetLines(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text << FromCp1251(line);
  replacing_ = true;
  const bool modified = Modified();
  edit_->setPlainText(text.join('\n'));
  edit_->document()->setModified(modified);
  replacing_ = false;
}

int ScriptCodeEditor::CaretLine() const {
  return edit_->textCursor().blockNumber();
}
int ScriptCodeEditor::CaretColumn() const {
  return edit_->textCursor().positionInBlock();
}

void ScriptCodeEditor::SetCaret(int column, int line) {
  QTextBlock block = edit_->document()->findBlockByNumber(line);
  if (!block.isValid()) return;
  QTextCursor cursor(block);
  cursor.setPosition(block.position() + std::min(column, block.length() - 1));
  edit_->setTextCursor(cursor);
}

void ScriptCodeEditor::MarkLine(int line) {
  SetCaret(0, line);
  edit_->ensureCursorVisible();
}

bool ScriptCodeEditor::Modified() const {
  return edit_->document()->isModified();
}
void ScriptCodeEditor::SetModified(bool modified) {
  edit_->document()->setModified(modified);
}

void ScriptCodeEditor::SetEditable(bool enabled, bool readOnly) {
  edit_->setEnabled(enabled);
  edit_->setReadOnly(readOnly);
}

void ScriptCodeEditor::Select(int start, int end) {
  QTextCursor cursor = edit_->textCursor();
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  edit_->setTextCursor(cursor);
}

void ScriptCodeEditor::ReplaceRange(int start, int end, const QString& text) {
  QTextCursor cursor = edit_->textCursor();
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.insertText(text);
  edit_->setTextCursor(cursor);
}

void ScriptCodeEditor::SetTabSize(int blanks) {
  edit_->SetTabWidth(blanks);
}

void ScriptCodeEditor::BuildMenu() {
  menu_->setObjectName("mnCom");
  auto edit = [this](const char* name, const char* caption, void (QPlainTextEdit::*act)()) {
    QAction* action = menu_->addAction(QString::fromUtf8(caption));
    action->setObjectName(name);
    QObject::connect(action, &QAction::triggered, edit_, [this, act] {
      if (!edit_->isReadOnly() || act == &QPlainTextEdit::copy) (edit_->*act)();
    });
  };
  edit("miCut", "Вырезать", &QPlainTextEdit::cut);
  edit("miCopy", "Копировать", &QPlainTextEdit::copy);
  edit("miPaste", "Вставить", &QPlainTextEdit::paste);
  edit("miUndo", "Отменить", &QPlainTextEdit::undo);
  menu_->addSeparator();
  AddTemplates(
      menu_, CommandTemplates(), [this](const std::string& caption) { InsertTemplate(caption); },
      [this](QMenu* plugins) { FillPluginMenu(plugins); });
}

// As the plug-ins were loaded: each one's submenu, found by its name or put on top, gets
// each function put on top as it was registered (last declared first), so the functions
// read in their declared order.
void ScriptCodeEditor::FillPluginMenu(QMenu* menu) {
  menu->clear();
  if (!loadedPlugins) return;
  for (const plugins::PluginInfo& plugin : loadedPlugins()) {
    const QString name = FromCp1251(plugin.name);
    QMenu* submenu = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->menu() && action->text() == name) submenu = action->menu();
    }
    if (!submenu) {
      submenu = new QMenu(name, menu);
      menu->insertMenu(menu->actions().value(0), submenu);
    }
    for (const std::string& function : plugin.functions) {
      const QString inserted = FromCp1251(plugin.name + "." + function + " ()");
      auto* item = new QAction(FromCp1251(function + " ()"), submenu);
      QObject::connect(item, &QAction::triggered, edit_, [this, inserted] {
        if (!edit_->isReadOnly()) edit_->textCursor().insertText(inserted);
      });
      submenu->insertAction(submenu->actions().value(0), item);
    }
  }
}

void ScriptCodeEditor::InsertTemplate(const std::string& caption) {
  if (edit_->isReadOnly()) return;
  QTextCursor cursor = edit_->textCursor();
  cursor.insertText(Utf8(TemplateInsertion(caption)));
  edit_->setTextCursor(cursor);
}

// The lines that hold the selection's start and end; all lines without a selection.
std::pair<int, int> ScriptCodeEditor::SelectedLines() const {
  const QTextCursor cursor = edit_->textCursor();
  if (!cursor.hasSelection()) return {0, edit_->document()->blockCount() - 1};
  const QTextDocument* document = edit_->document();
  return {document->findBlock(cursor.selectionStart()).blockNumber(),
          document->findBlock(cursor.selectionEnd()).blockNumber()};
}

// Writes lines first..last back as one undoable edit, only where they changed.
void ScriptCodeEditor::ReplaceLines(int first, int last, const std::vector<std::string>& lines) {
  QTextDocument* document = edit_->document();
  QTextCursor cursor(document);
  cursor.beginEditBlock();
  for (int i = first; i <= last; ++i) {
    QTextBlock block = document->findBlockByNumber(i);
    const QString text = FromCp1251(lines[static_cast<size_t>(i)]);
    if (block.text() == text) continue;
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    cursor.insertText(text);
  }
  cursor.endEditBlock();
}

void ScriptCodeEditor::Report(const QString& text) {
  if (onMessage) {
    onMessage(text);
  } else {
    QMessageBox::information(edit_->window(), edit_->window()->windowTitle(), text);
  }
}

void ScriptCodeEditor::Format() {
  if (edit_->isReadOnly()) return;
  const bool selection = edit_->textCursor().hasSelection();
  const auto [first, last] = SelectedLines();
  std::vector<std::string> lines = Lines();
  if (lines.empty()) return;
  const int indent = selection ? LeadingBlanks(lines[static_cast<size_t>(first)]) : 0;
  const std::vector<int> suspicious = FormatLines(lines, {first, last}, indent, edit_->TabWidth());
  ReplaceLines(first, last, lines);
  for (int line : suspicious) Report(FromCp1251(SuspiciousIndentMessage(line)));
}

void ScriptCodeEditor::RemoveFormatting() {
  if (edit_->isReadOnly()) return;
  const auto [first, last] = SelectedLines();
  std::vector<std::string> lines = Lines();
  if (lines.empty()) return;
  kestrix::RemoveFormatting(lines, {first, last});
  ReplaceLines(first, last, lines);
}

// The word at the caret, else the words before it on its line, nearest first, until one
// is known; then the first template whose caption holds it between blanks.
QString ScriptCodeEditor::CommandHint() const {
  const QTextCursor cursor = edit_->textCursor();
  const QString line = cursor.block().text();
  int end = cursor.positionInBlock();
  while (end < line.size() && IsWordChar(line[end])) ++end;
  while (end > 0) {
    int start = end;
    while (start > 0 && IsWordChar(line[start - 1])) --start;
    const std::string word = ToCp1251(line.mid(start, end - start).toLower());
    if (!word.empty() && isKnownWord && isKnownWord(word)) {
      const TemplateEntry* hit = FindHintTemplate(CommandTemplates(), word);
      return hit ? Utf8(hit->caption) : QString();
    }
    end = start;
    while (end > 0 && !IsWordChar(line[end - 1])) --end;
  }
  return {};
}

void ScriptCodeEditor::OpenFind(FindReplaceDialog& dialog) {
  dialog.Open();
}

void ScriptCodeEditor::ChooseFont() {
  kestrix::ui::ChooseFont(edit_->window(), edit_->font(), [this](const QFont& font) {
    SetEditorFont(font);
    if (onFontChosen) onFontChosen(font);
  });
}

}  // namespace kestrix::ui

// The script editor in the main window: its reports to the caret-line indicator and the
// hint window, its words and plug-ins, its menu items and its settings.
#include <QMenuBar>

#include "app/script_tokens.h"
#include "app/ui/main_window.h"
#include "app/ui/text_convert.h"
#include "engine/command_table.h"

namespace kestrix::ui {

// Connects the script editor to the rest of the window and carries its settings both ways.
// WireEditor needs editor_, tabHint_ and the menu named miScript, so it runs after BuildControls
// and BuildMenus. ApplyEditorSettings pushes stored settings into the editor, and
// CollectEditorSettings reads back the font and highlighter looks.
void TfmMain::WireEditor() {
  ScriptCodeEditor& editor = *editor_;
  editor.onCaretLine = [this](int line) { pPos_->setText(QString::number(line)); };
  editor.onHint = [this](const QString& text) { tabHint_->ShowText(text); };
  editor.isKnownWord = [this](const std::string& word) {
    // Either source is enough: a word is known if the evaluator has it or it is a command. Both
    // lookups give a negative index for a miss.
    return services_.evaluator.words().WordIndex(word) >= 0 || CommandIndex(word) >= 0;
  };
  editor.loadedPlugins = [this] { return services_.plugins.Loaded(); };

  QMenu* script = menuBar()->findChild<QMenu*>("miScript");
  // Ends up as the last separator, so the new items land above the exit items. If there were none,
  // insertAction with null would append them.
  QAction* before = nullptr;
  for (QAction* action : script->actions()) {
    if (action->isSeparator()) before = action;
  }
  // Each item goes in front of the same separator, so the items keep the order of the calls.
  auto add = [&](const char* name, const char* caption, std::function<void()> run) {
    auto* action = new QAction(QString::fromUtf8(caption), script);
    action->setObjectName(name);
    QObject::connect(action, &QAction::triggered, this, std::move(run));
    script->insertAction(before, action);
  };
  add("miFormat", "Форматировать (beta)", [this] { editor_->Format(); });
  add("N10", "Убрать форматирование", [this] { editor_->RemoveFormatting(); });
  add("miScriptFontSelect", "Шрифт редактора...", [this] { editor_->ChooseFont(); });

  QMenu* help = menuBar()->findChild<QMenu*>("miHelp");
  if (!help) {
    help = menuBar()->addMenu("Помощь");
    help->setObjectName("miHelp");
  }
  QAction* sample = help->addAction(QString::fromUtf8("Пример плагина"));
  sample->setObjectName("miPluginSample");
  QObject::connect(sample, &QAction::triggered, this, [this] { miPluginSampleClick(); });
}

void TfmMain::miPluginSampleClick() {
  // Created on first use and kept, so later clicks only toggle the same window; the main window
  // owns it.
  if (!pluginSample_) pluginSample_ = new PluginSampleWindow(this);
  pluginSample_->Toggle();
}

void TfmMain::ApplyEditorSettings(const Settings& settings) {
  const ScriptSettings& script = settings.script;
  QFont font(FromCp1251(script.fontNameSyn));
  font.setStyleHint(QFont::Monospace);
  // Qt accepts only sizes above zero, so 0 or a negative stored size becomes 9.
  font.setPointSize(script.fontSizeSyn > 0 ? script.fontSizeSyn : 9);
  editor_->SetEditorFont(font);
  editor_->SetTabSize(script.tabSize);
  editor_->SetGutterVisible(script.gutterVisible);
  editor_->SetCommandHints(script.showCommandHint);
  HighlighterLooks looks;
  looks.Read(settings.highlighter);
  editor_->highlighter().SetLooks(looks);
}

// Tab size, gutter and command hints are not read back, so those fields of the settings keep their
// values.
void TfmMain::CollectEditorSettings(Settings& settings) const {
  const QFont font = editor_->edit().font();
  settings.script.fontNameSyn = ToCp1251(font.family());
  settings.script.fontSizeSyn = font.pointSize();
  settings.highlighter = editor_->highlighter().Looks().Write();
}

}  // namespace kestrix::ui

// The main window's pages: the script page, and the General and Other pages of the
// assistant panels, with what the panels ask of the window (AssistHost), the hot keys
// that fire them and Ctrl+A / Ctrl+B.
#include <QAction>
#include <QPlainTextEdit>

#include "app/assist/auto_move.h"
#include "app/client_actions.h"
#include "app/ui/main_window.h"
#include "client/client_versions.h"
#include "client/game_client.h"
#include "window/binding.h"

namespace kestrix::ui {

void TfmMain::BuildPages(QWidget* scriptPage) {
  pcAll_ = new QTabWidget(this);
  pcAll_->setObjectName("pcAll");
  pcAll_->addTab(scriptPage, MessageOr(34, "Скрипт"));
  AssistPages::Hooks hooks;
  hooks.startPressed = [this] { return btStart_->isChecked(); };
  hooks.startScript = [this] { btStartClick(); };
  hooks.clientOptions = [this] {
    auto checked = [this](ClientOption option) {
      return charPanel_ && charPanel_->clientOption(static_cast<int>(option))->isChecked();
    };
    return assist::ClientOptionStates{
        checked(ClientOption::ShowNames), checked(ClientOption::Transparency),
        checked(ClientOption::PathFinding), checked(ClientOption::CriminalActions)};
  };
  hooks.addFloatingWindow = [this](QWidget* panel, std::function<bool()> onTop) {
    shell_->AddFloatingWindow(panel, std::move(onTop));
  };
  hooks.refreshClientOptions = [this](platform::Hwnd client) {
    if (charPanel_) charPanel_->RefreshClientOptions(client);
  };
  assist_ = std::make_unique<AssistPages>(*this, static_cast<AssistHost&>(*this), model_, *pcAll_,
                                          std::move(hooks));
  setCentralWidget(pcAll_);
  pageRules_ = new PageSizeRules(*this, *pcAll_, scriptPage);

  auto* pick = new QAction(this);
  pick->setObjectName("miCtrlA");
  pick->setShortcut(QKeySequence("Ctrl+A"));
  pick->setShortcutContext(Qt::WindowShortcut);
  connect(pick, &QAction::triggered, this, [this] { CtrlAPressed(); });
  addAction(pick);
  auto* second = new QAction(this);
  second->setObjectName("miCtrlB");
  second->setShortcut(QKeySequence("Ctrl+B"));
  second->setShortcutContext(Qt::WindowShortcut);
  connect(second, &QAction::triggered, this, [this] {
    if (!assist_->OnScriptPage()) PickSecondWindow();
  });
  addAction(second);
}

QSize TfmMain::ScriptPageSize() const {
  return pageRules_ && !pageRules_->OnScriptPage() ? pageRules_->ScriptPageSize() : size();
}

// The menu's Ctrl+A: with the global "Set work window" hot key on, the script page keeps
// Ctrl+A for the editor's select-all (the hot key does the picking there).
void TfmMain::CtrlAPressed() {
  if (assist_->OnScriptPage() && hotKeys_ &&
      hotKeys_->controller().Active(hotkeys::kSetWorkWindow)) {
    if (auto* edit = qobject_cast<QPlainTextEdit*>(editor_->widget())) edit->selectAll();
    return;
  }
  HotKeySetWorkWindow();
}

platform::Hwnd TfmMain::MainWorkWindow() {
  if (mainWorkWindow_ == 0 || !desktop_.IsWindow(mainWorkWindow_)) {
    // A missing one is looked up by the client's window class.
    const platform::Hwnd found =
        desktop_.FindWindow(std::string(client::kWindowClass), std::nullopt);
    if (found != 0) {
      const window::WindowBinding binding = window::OpenBinding(desktop_, found);
      mainWorkWindow_ = binding.window;
      mainWorkProcess_ = binding.process;
    }
  }
  return mainWorkWindow_;
}

platform::Hwnd TfmMain::CurrentScriptWindow() {
  TScanThread* runner = table_->At(SelectedNumber());
  return runner ? runner->WorkWindow.load() : 0;
}

void TfmMain::BindMainWorkWindow(platform::Hwnd window, platform::ProcessRef process) {
  mainWorkWindow_ = window;
  mainWorkProcess_ = std::move(process);
}

uint64_t TfmMain::LastMessageAddress() {
  return client::ClientVersions()
      .Column(model_.runOptions().clientVersion)
      .Address(client::ClientValue::LastMessage);
}

}  // namespace kestrix::ui

// The steps that scripts ask of the window beside the run controls: load_script showing
// a file in a tab, exit closing the window.
#include <QTimer>

#include "app/ui/main_window.h"
#include "app/ui/script_files.h"
#include "app/ui/text_convert.h"

namespace kestrix::ui {

void TfmMain::SetPauseText(const std::string& text) {
  ChangeShownSlot([&](ScriptSlot& s) { s.lineDelay = text; });
}

int TfmMain::SelectedIndex() const {
  return tabs_.Selected();
}

// The tab shown before keeps its editor text in its runner, as any tab change does.
void TfmMain::StepShowLoadedScript(TScanThread& caller, int number, const std::string& path,
                                   const std::vector<std::string>& lines) {
  if (closed_) return;
  if (number == 99) {
    ShowProcedureTab();
  } else if (TabIndexOf(number) < 0) {
    if (!AddTab(number)) return;
  } else {
    SelectTab(TabIndexOf(number));
  }
  const int index = TabIndexOf(number);
  TScanThread* target = table_->At(number);
  if (index < 0 || index != tabs_.Selected() || !target) return;
  editor_->SetLines(lines);
  editor_->SetModified(false);
  model_.ChangeSlot(number, [&](ScriptSlot& s) { s.modified = false; });
  target->SetFileName(path);
  UpdateDescription(index);
  features_.ScriptFileNamed(*this, number, path);
  hotKeys_->controller().SetScriptFile(number, NameWithoutFolder(path));
  if (target == &caller) {
    ResetVariablesGrid();
    SetGaugeMaximum(static_cast<int>(lines.size()));
    gScript_->setValue(0);
  }
  RepaintTabs();
}

// The close waits for every runner, and runners wait for posted calls, which are not
// served while the posted call that brought this step is still being handled: the close
// runs from a timer of its own instead.
void TfmMain::StepCloseMainWindow() {
  if (closed_) return;
  auto* later = new QTimer(this);
  later->setSingleShot(true);
  QObject::connect(later, &QTimer::timeout, this, [this, later] {
    later->deleteLater();
    if (!closed_) close();
  });
  later->start(0);
}

void TfmMain::miSaveScriptTemplateClick() {
  scriptTemplate_ = editor_->Lines();
  settings_.WriteScriptTemplate(*this);
}

}  // namespace kestrix::ui

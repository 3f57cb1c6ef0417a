// The script tabs: numbering, adding, removing and renumbering them, moving the text
// between the editor and the runners when the tab changes, and the tab marks.
#include <QApplication>
#include <QMessageBox>
#include <QSignalBlocker>

#include "app/ui/main_window.h"
#include "app/ui/script_files.h"
#include "app/ui/text_convert.h"
#include "base/cp1251.h"
#include "base/message_catalog.h"

namespace kestrix::ui {

namespace {
const QColor kRunningGreen(41, 214, 0);
const QColor kPausedRed(255, 0, 0);
}  // namespace

int TfmMain::NumberAt(int index) const {
  if (index < 0 || index >= tScript_->count()) return -1;
  bool ok = false;
  const int number = tScript_->tabText(index).toInt(&ok);
  return ok ? number : -1;
}

int TfmMain::SelectedNumber() const {
  return NumberAt(tScript_->currentIndex());
}

std::vector<int> TfmMain::TabNumbers() const {
  std::vector<int> numbers;
  for (int i = 0; i < tScript_->count(); ++i) numbers.push_back(NumberAt(i));
  return numbers;
}

int TfmMain::TabIndexOf(int number) const {
  for (int i = 0; i < tScript_->count(); ++i) {
    if (NumberAt(i) == number) return i;
  }
  return -1;
}

void TfmMain::SelectTab(int index) {
  tScript_->setCurrentIndex(index);
}

void TfmMain::OnTabChanged(int index) {
  const int number = NumberAt(index);
  if (number < 0) return;
  if (tScriptDesc_->currentIndex() != index) tScriptDesc_->setCurrentIndex(index);
  // Removing another tab moves the index but not the script shown.
  if (number == shownNumber_) return;
  if (shownNumber_ >= 0) LeaveTab(shownNumber_);
  ShowTab(number);
}

void TfmMain::LeaveTab(int number) {
  TScanThread* runner = table_->At(number);
  if (!runner) return;
  if (settingsLoaded_) pRestWait_->hide();
  // Edits made while the script is paused go with it, as they would on resume.
  const bool editedWhilePaused = runner->Running && runner->Paused && EditorChangedWhilePaused();
  if (!runner->Running || editedWhilePaused) runner->SetLines(editor_->Lines());
  const ScriptSlot& shown = model_.Slot(number);
  if (!runner->Running) runner->LineDelay.Set(shown.lineDelay);
  runner->ShownInEditor = false;
  runner->StepMode = shown.stepMode;
  runner->LogCommands = shown.logCommands;
  const bool edited = editor_->Modified();
  const int caretX = editor_->CaretColumn(), caretY = editor_->CaretLine();
  const std::string label = ToCp1251(lWinList_->text());
  model_.ChangeSlot(number, [&](ScriptSlot& s) {
    s.modified = s.modified || edited;
    s.caretX = caretX;
    s.caretY = caretY;
    s.winListLabel = label;
  });
}

void TfmMain::ShowTab(int number) {
  TScanThread* runner = table_->At(number);
  if (!runner) return;
  shownNumber_ = number;
  binding_->ShowSlot();
  run_->ApplyLook();
  const auto lines = runner->LinesSnapshot();
  editor_->SetLines(*lines);
  SetGaugeMaximum(static_cast<int>(lines->size()));
  gScript_->setValue(0);
  const TabState& state = tabState(number);
  if (!lines->empty()) {
    if (runner->Running) {
      editor_->MarkLine(runner->LineIndex);
    } else {
      editor_->SetCaret(state.caretX, state.caretY);
    }
  }
  editor_->SetModified(state.modified);
  LoadControlsFrom(*runner);
  FillVariablesGrid(*runner);
  runner->ShownInEditor = true;
  run_->MarkEditorUnchanged();
  pPos_->setText(QString::number(editor_->CaretLine()));
  sbWorkwindowHandle_->setText(QString::number(runner->WorkWindow.load()));
  lWinList_->setText(FromCp1251(state.winListLabel));
  RepaintTabs();
}

// The rows follow the runner's WatchNames; the runner may be running, so the stores are
// read under their lock.
void TfmMain::FillVariablesGrid(TScanThread& runner) {
  ResetVariablesGrid();
  const bool timer = model_.runOptions().showTimerVar;
  std::lock_guard lock(runner.StoreMutex);
  auto value = [&](const std::string& name) -> std::optional<std::string> {
    if (name == "timer") {
      return std::to_string(desktop_.clock().TickCount() - runner.StartTick.load());
    }
    const std::string bare = name.size() > 1 ? name.substr(1) : "";
    if (name[0] == '#') {
      for (const TvarN& v : runner.NumVars) {
        if (EqualsNoCase1251(v.name, bare)) return std::to_string(v.value);
      }
    } else if (name[0] == '$') {
      for (const TvarS& v : runner.StrVars) {
        if (EqualsNoCase1251(v.name, bare)) return v.value;
      }
    }
    return std::nullopt;
  };
  for (const std::string& name : runner.WatchNames) {
    if (name.empty() || (name == "timer" && !timer)) continue;
    if (std::optional<std::string> shown = value(name)) {
      sgVar_->setRowCount(sgVar_->rowCount() + 1);
      SetGridRow(sgVar_->rowCount() - 1, name, *shown);
    }
  }
}

void TfmMain::bAddClick() {
  AddTab(std::nullopt);
}

bool TfmMain::AddTab(std::optional<int> number) {
  if (!number) number = NextTabNumber(TabNumbers());
  if (!number || *number < 0 || *number > 98 || TabIndexOf(*number) >= 0) return false;
  const QString caption = QString::number(*number);
  tScript_->addTab(caption);
  tScriptDesc_->addTab(caption);
  CreateRunner(*number);
  features_.ScriptTabAdded(*this, *number);
  hotKeys_->controller().AddScript(*number);
  SelectTab(tScript_->count() - 1);
  if (!scriptTemplate_.empty()) editor_->SetLines(scriptTemplate_);
  return true;
}

void TfmMain::bRemoveClick() {
  RemoveTab(tScript_->currentIndex());
}

void TfmMain::RemoveTab(int index) {
  const int number = NumberAt(index);
  if (number < 0 || tScript_->count() <= 1) return;
  if (index == tScript_->currentIndex()) SelectTab(index == 0 ? 1 : index - 1);
  tScript_->removeTab(index);
  {
    // The description row follows the number row, never the other way round here.
    const QSignalBlocker quiet(tScriptDesc_);
    tScriptDesc_->removeTab(index);
    tScriptDesc_->setCurrentIndex(tScript_->currentIndex());
  }
  EndRunnerProcessingEvents(number);
  model_.ResetSlot(number, defaultLineDelay());
  features_.ScriptTabRemoved(*this, number);
  hotKeys_->controller().RemoveScript(number);
  RepaintTabs();
}

bool TfmMain::RenumberTab(int index, int number) {
  const int old = NumberAt(index);
  if (old < 0 || number == old || number < 0 || number > 98 || TabIndexOf(number) >= 0) {
    return false;
  }
  pTabRename_->hide();
  const bool selected = index == tScript_->currentIndex();
  if (selected) LeaveTab(old);
  table_->Move(old, number);
  model_.MoveSlot(old, number);
  tScript_->setTabText(index, QString::number(number));
  UpdateDescription(index);
  features_.ScriptTabRenumbered(*this, old, number);
  hotKeys_->controller().RenumberScript(old, number);
  if (selected) {
    shownNumber_ = -1;
    ShowTab(number);
  }
  return true;
}

void TfmMain::miNewClick() {
  ClearScript(tScript_->currentIndex());
}

void TfmMain::ClearScript(int index) {
  const int number = NumberAt(index);
  TScanThread* runner = table_->At(number);
  if (!runner) return;
  const bool selected = index == tScript_->currentIndex();
  const bool empty = selected ? editor_->Lines().empty() : runner->LinesSnapshot()->empty();
  if (empty) return;
  const int answer = AskBox(BoxRequest{"Kestrix", MessageCatalog::Text(421), true});
  if (answer != QMessageBox::Yes) return;
  // A running script is stopped before its text goes.
  if (runner->Running) {
    if (selected) {
      SetStartPressed(false);
      btStartClick();
    } else {
      run_->StopInBackground(*runner);
    }
  }
  if (selected) editor_->Clear();
  runner->SetLines({});
  runner->SetFileName("");
  UpdateDescription(index);
  features_.ScriptFileNamed(*this, number, "");
  hotKeys_->controller().SetScriptFile(number, "");
}

void TfmMain::mmScriptOnChange() {
  if (shownNumber_ < 0) return;
  if (!tabState(shownNumber_).modified) {
    model_.ChangeSlot(shownNumber_, [](ScriptSlot& s) { s.modified = true; });
    RepaintTabs();
  }
  editor_->SetModified(true);
}

void TfmMain::UpdateDescription(int index) {
  const int number = NumberAt(index);
  TScanThread* runner = table_->At(number);
  if (!runner || index >= tScriptDesc_->count()) return;
  const std::string file = runner->FileName();
  QString text = QString::number(number);
  if (!file.empty()) text += ": " + FromCp1251(NameWithoutFolderAndExtension(file));
  tScriptDesc_->setTabText(index, text);
}

// The tab colours of running and paused scripts, and the other marks, follow the
// runners' flags.
void TfmMain::RepaintTabs() {
  if (!table_) return;
  tScript_->showUnsaved = tScriptDesc_->showUnsaved = model_.options().showUnsavedScripts;
  tScript_->showButtons = tScriptDesc_->showButtons = model_.options().showTabButtons;
  for (int i = 0; i < tScript_->count(); ++i) {
    TScanThread* runner = table_->At(NumberAt(i));
    QColor colour = palette().color(QPalette::WindowText);
    if (model_.options().showRunningScripts && runner) {
      if (runner->Paused) {
        colour = kPausedRed;
      } else if (runner->Running) {
        colour = kRunningGreen;
      }
    }
    tScript_->setTabTextColor(i, colour);
    if (i < tScriptDesc_->count()) tScriptDesc_->setTabTextColor(i, colour);
  }
  tScript_->update();
  tScriptDesc_->update();
}

void TfmMain::tTabRefreshTimer() {
  bool changed = false;
  for (int i = 0; i < tScript_->count(); ++i) {
    const int number = NumberAt(i);
    TScanThread* runner = table_->At(number);
    if (!runner) continue;
    auto slot = static_cast<size_t>(number);
    if (cachedPaused_[slot] != runner->Paused || cachedRunning_[slot] != runner->Running) {
      cachedPaused_[slot] = runner->Paused;
      cachedRunning_[slot] = runner->Running;
      changed = true;
    }
  }
  if (changed) {
    RepaintTabs();
    features_.RunningScriptsTip(*this, RunningTip());
  }
  if (model_.options().showRunningOnTaskbar) setWindowTitle(RunningCaption());
  if (TScanThread* shown = table_->At(shownNumber_)) {
    sbWorkwindowHandle_->setText(QString::number(shown->WorkWindow.load()));
  }
}

// The running scripts' numbers, a paused one in parentheses, each followed by a blank;
// the window hint when none runs.
QString TfmMain::RunningCaption() const {
  QString caption;
  for (int i = 0; i < tScript_->count(); ++i) {
    TScanThread* runner = table_->At(NumberAt(i));
    if (!runner || !runner->Running) continue;
    const QString number = QString::number(NumberAt(i));
    caption += (runner->Paused ? "(" + number + ")" : number) + " ";
  }
  return caption.isEmpty() ? QString(kWindowHint) : caption;
}

// One entry a running script: its number (in parentheses when paused), a blank and its
// file's name without folder and ".txt"; at most 63 characters in all.
std::string TfmMain::RunningTip() const {
  std::string tip;
  for (int i = 0; i < tScript_->count(); ++i) {
    const int number = NumberAt(i);
    TScanThread* runner = table_->At(number);
    if (!runner || !runner->Running) continue;
    std::string entry = std::to_string(number);
    if (runner->Paused) entry = "(" + entry + ")";
    std::string file = NameWithoutFolder(runner->FileName());
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".txt") == 0)
      file.resize(file.size() - 4);
    tip += (tip.empty() ? "" : "\r") + entry + " " + file;
  }
  return tip.substr(0, 63);
}

void TfmMain::ShowProcedureTab() {
  if (TabIndexOf(99) < 0) {
    tScript_->addTab("99");
    tScriptDesc_->addTab("99");
    table_->Create(99).LineDelay.Set("100");
    model_.ResetSlot(99, "100");
  }
  SelectTab(TabIndexOf(99));
}

void TfmMain::miProcOpenClick() {
  ShowProcedureTab();
  if (auto path = AskFile(MessageCatalog::Text(431), false, "")) LoadScriptFile(*path);
}

}  // namespace kestrix::ui

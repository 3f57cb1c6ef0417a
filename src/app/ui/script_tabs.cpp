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

// The tab rows draw the strip: the same tabs at the same indices.
int TfmMain::NumberAt(int index) const {
  // Positions belong to the strip; callers such as OnTabChanged take a negative result to mean
  // that no tab is there.
  return tabs_.NumberAt(index);
}

int TfmMain::SelectedNumber() const {
  return tabs_.SelectedNumber();
}

std::vector<int> TfmMain::TabNumbers() const {
  return tabs_.Numbers();
}

int TfmMain::TabIndexOf(int number) const {
  return tabs_.IndexOf(number);
}

// Called once the strip holds the number, so the caption added at the end of both rows has the
// same index as the strip's new entry.
void TfmMain::AppendTabToRows(int number) {
  const QString caption = QString::number(number);
  tScript_->addTab(caption);
  tScriptDesc_->addTab(caption);
}

// Moves the number row alone; the strip, the description row and the editor are brought along by
// OnTabChanged.
void TfmMain::SelectTab(int index) {
  tScript_->setCurrentIndex(index);
}

// Brings the strip, the description row and the editor to the tab at this index. The description
// row is set only when it differs, so the two rows do not keep answering each other.
void TfmMain::OnTabChanged(int index) {
  const int number = NumberAt(index);
  if (number < 0) return;
  tabs_.Select(index);
  if (tScriptDesc_->currentIndex() != index) tScriptDesc_->setCurrentIndex(index);
  // Removing another tab moves the index but not the script shown.
  if (number == shownNumber_) return;
  // The old tab is stored first, because ShowTab overwrites both the editor and shownNumber_.
  if (shownNumber_ >= 0) LeaveTab(shownNumber_);
  ShowTab(number);
  log_->FollowScript(number);
}

// Hands what the editor and the controls hold back to the tab's runner and slot, so that ShowTab
// can restore it later. Without a runner there is nothing to store into.
void TfmMain::LeaveTab(int number) {
  TScanThread* runner = table_->At(number);
  if (!runner) return;
  if (settingsLoaded_) pRestWait_->hide();
  // Edits made while the script is paused go with it, as they would on resume.
  const bool editedWhilePaused =
      runner->Running() && runner->Paused() && EditorChangedWhilePaused();
  // A running script keeps the lines it is executing; the editor's text replaces them only when
  // the script is stopped or was edited during a pause.
  if (!runner->Running() || editedWhilePaused) runner->SetLines(editor_->Lines());
  const ScriptSlot& shown = model_.Slot(number);
  // The delay is handed over only to a stopped runner, whereas step mode and command logging below
  // go to a running one as well.
  if (!runner->Running()) runner->LineDelay.Set(shown.lineDelay);
  runner->ShownInEditor = false;
  runner->Control.SetStepMode(shown.stepMode);
  runner->LogCommands = shown.logCommands;
  const bool edited = editor_->Modified();
  const int caretX = editor_->CaretColumn(), caretY = editor_->CaretLine();
  const std::string label = ToCp1251(lWinList_->text());
  // The modified mark is only ever added here: a slot already marked stays marked even if the
  // editor's own flag is clear.
  model_.ChangeSlot(number, [&](ScriptSlot& s) {
    s.modified = s.modified || edited;
    s.caretX = caretX;
    s.caretY = caretY;
    s.winListLabel = label;
  });
}

// The counterpart of LeaveTab: loads the editor, the gauge, the controls and the variables grid
// from the runner and the slot of this number. It stores nothing of the previous tab, so LeaveTab
// has to come before it.
void TfmMain::ShowTab(int number) {
  TScanThread* runner = table_->At(number);
  if (!runner) return;
  shownNumber_ = number;
  binding_->ShowSlot();
  run_->ApplyLook();
  // One snapshot serves both the editor and the gauge, so the gauge's maximum matches the text
  // shown.
  const auto lines = runner->LinesSnapshot();
  editor_->SetLines(*lines);
  SetGaugeMaximum(static_cast<int>(lines->size()));
  gScript_->setValue(0);
  const TabState& state = tabState(number);
  if (!lines->empty()) {
    // A running script shows the line it has reached, a stopped one the caret kept by LeaveTab. An
    // empty text has no line for either.
    if (runner->Running()) {
      editor_->MarkLine(runner->LineIndex);
    } else {
      editor_->SetCaret(state.caretX, state.caretY);
    }
  }
  // Set after the text is loaded, so that the flag is the slot's and not a result of the loading.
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
  // The lock is held until the function returns, so all the rows are read from one state of the
  // variables.
  auto vars = runner.Vars.Lock();
  // The first character picks the store and the rest is compared without regard to case: "#count"
  // looks for "count" among the numbers, "$count" among the strings. A name found in neither
  // yields nothing and gets no row.
  auto value = [&](const std::string& name) -> std::optional<std::string> {
    if (name == "timer") {
      // Milliseconds since the script's start; a script that never ran has no start.
      if (!runner.EverStarted()) return "0";
      return std::to_string(desktop_.clock().TickCount() - runner.StartTick.load());
    }
    const std::string bare = name.size() > 1 ? name.substr(1) : "";
    if (name[0] == '#') {
      for (const TvarN& v : vars->NumVars) {
        if (EqualsNoCase1251(v.name, bare)) return std::to_string(v.value);
      }
    } else if (name[0] == '$') {
      for (const TvarS& v : vars->StrVars) {
        if (EqualsNoCase1251(v.name, bare)) return v.value;
      }
    }
    return std::nullopt;
  };
  for (const std::string& name : runner.WatchNames) {
    if (name.empty() || (name == "timer" && !timer)) continue;
    if (std::optional<std::string> shown = value(name)) {
      // The grid grows by one row and the new last row is filled: with 3 rows it becomes 4 and row
      // 3 is written.
      sgVar_->setRowCount(sgVar_->rowCount() + 1);
      SetGridRow(sgVar_->rowCount() - 1, name, *shown);
    }
  }
}

void TfmMain::bAddClick() {
  AddTab(std::nullopt);
}

// Without a number the strip's next one is taken. Returns false, with nothing created, when there
// is none or the strip refuses it.
bool TfmMain::AddTab(std::optional<int> number) {
  if (!number) number = tabs_.NextNumber();
  if (!number || !tabs_.Add(*number)) return false;
  AppendTabToRows(*number);
  CreateRunner(*number);
  features_.ScriptTabAdded(*this, *number);
  log_->AddPage(*number);
  hotKeys_->controller().AddScript(*number);
  // Selecting comes after the runner is created, because ShowTab returns early for a number
  // without one. The new tab is the last: of 3 tabs it has index 2.
  SelectTab(tabs_.Count() - 1);
  // The template may go into the editor only once the new tab is shown; earlier it would replace
  // the previous script's text.
  if (!scriptTemplate_.empty()) editor_->SetLines(scriptTemplate_);
  return true;
}

void TfmMain::bRemoveClick() {
  RemoveTab(tabs_.Selected());
}

// The number is read first, since after the removal the same index means the next tab while the
// runner, slot, log page and hot keys are still to be found by number.
void TfmMain::RemoveTab(int index) {
  const int number = NumberAt(index);
  if (!tabs_.CanRemove(index)) return;
  // The neighbour is shown before the tab goes; the rows then follow the strip.
  if (index == tabs_.Selected()) SelectTab(tabs_.SelectionBeforeRemoving(index));
  // The strip shrinks before the rows, so an index reported by the number row is looked up in the
  // new order. With tabs 0, 1, 2 and tab 2 shown, removing tab 0 reports index 1, which is again
  // number 2, and nothing is reloaded.
  tabs_.Remove(index);
  tScript_->removeTab(index);
  {
    // The description row follows the number row, never the other way round here.
    const QSignalBlocker quiet(tScriptDesc_);
    tScriptDesc_->removeTab(index);
    tScriptDesc_->setCurrentIndex(tScript_->currentIndex());
  }
  EndRunnerProcessingEvents(number);
  // The slot is reset so that a later tab with this number does not inherit the old caret, marks
  // or delay.
  model_.ResetSlot(number, defaultLineDelay());
  features_.ScriptTabRemoved(*this, number);
  log_->RemovePage(number);
  hotKeys_->controller().RemoveScript(number);
  RepaintTabs();
}

// The tab keeps its position and changes its number, the key under which runner, slot, log page
// and hot keys are kept. Returns false with nothing changed if the strip does not allow the
// number.
bool TfmMain::RenumberTab(int index, int number) {
  const int old = NumberAt(index);
  if (!tabs_.CanRenumber(index, number)) return false;
  pTabRename_->hide();
  const bool selected = index == tabs_.Selected();
  // Unsaved editor contents go in under the old number, so that the moves below carry them to the
  // new one.
  if (selected) LeaveTab(old);
  tabs_.Renumber(index, number);
  table_->Move(old, number);
  model_.MoveSlot(old, number);
  tScript_->setTabText(index, QString::number(number));
  UpdateDescription(index);
  features_.ScriptTabRenumbered(*this, old, number);
  log_->RenumberPage(old, number);
  hotKeys_->controller().RenumberScript(old, number);
  if (selected) {
    // The old number no longer stands for this script, so it is dropped before ShowTab sets the
    // new one.
    shownNumber_ = -1;
    ShowTab(number);
  }
  return true;
}

void TfmMain::miNewClick() {
  ClearScript(tabs_.Selected());
}

// Empties a script's text and file name after asking. The selected tab is judged by the editor,
// which may be ahead of the runner's lines, any other by its runner.
void TfmMain::ClearScript(int index) {
  const int number = NumberAt(index);
  TScanThread* runner = table_->At(number);
  if (!runner) return;
  const bool selected = index == tabs_.Selected();
  const bool empty = selected ? editor_->Lines().empty() : runner->LinesSnapshot()->empty();
  if (empty) return;
  const int answer = AskBox(BoxRequest{"Kestrix", MessageCatalog::Text(421), true});
  if (answer != QMessageBox::Yes) return;
  // A running script is stopped before its text goes.
  if (runner->Running()) {
    if (selected) {
      // The selected script is stopped by way of the start button: its state is released first,
      // then the click handler runs.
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

// The slot is changed and the tabs repainted only at the first edit, not at every keystroke after
// it.
void TfmMain::mmScriptOnChange() {
  if (shownNumber_ < 0) return;
  if (!tabState(shownNumber_).modified) {
    model_.ChangeSlot(shownNumber_, [](ScriptSlot& s) { s.modified = true; });
    RepaintTabs();
  }
  editor_->SetModified(true);
}

// Script 3 with the file "farm.txt" is captioned "3: farm", and without a file just "3".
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
  for (ScriptTabBar* bar : {tScript_, tScriptDesc_}) {
    bar->SetMarksShown(model_.options().showUnsavedScripts, model_.options().showTabButtons);
  }
  for (int i = 0; i < tabs_.Count(); ++i) {
    TScanThread* runner = table_->At(NumberAt(i));
    QColor colour = palette().color(QPalette::WindowText);
    if (model_.options().showRunningScripts && runner) {
      // Paused is tested first because a paused script still counts as running and would otherwise
      // turn green.
      if (runner->Paused()) {
        colour = kPausedRed;
      } else if (runner->Running()) {
        colour = kRunningGreen;
      }
    }
    tScript_->setTabTextColor(i, colour);
    if (i < tScriptDesc_->count()) tScriptDesc_->setTabTextColor(i, colour);
  }
  tScript_->update();
  tScriptDesc_->update();
}

// Polls the runners' flags and compares them with the last ones seen, so that the tabs and the tip
// are renewed only when some script started, stopped, paused or resumed.
void TfmMain::tTabRefreshTimer() {
  bool changed = false;
  for (int i = 0; i < tabs_.Count(); ++i) {
    const int number = NumberAt(i);
    TScanThread* runner = table_->At(number);
    if (!runner) continue;
    // The cache is indexed by script number, not by position, so removing a tab does not shift the
    // other entries.
    auto slot = static_cast<size_t>(number);
    if (cachedPaused_[slot] != runner->Paused() || cachedRunning_[slot] != runner->Running()) {
      cachedPaused_[slot] = runner->Paused();
      cachedRunning_[slot] = runner->Running();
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
  for (int i = 0; i < tabs_.Count(); ++i) {
    TScanThread* runner = table_->At(NumberAt(i));
    if (!runner || !runner->Running()) continue;
    const QString number = QString::number(NumberAt(i));
    // With script 0 running and script 2 paused the caption is "0 (2) ".
    caption += (runner->Paused() ? "(" + number + ")" : number) + " ";
  }
  return caption.isEmpty() ? shell_->IdleCaption() : caption;
}

// One entry a running script: its number (in parentheses when paused), a blank and its
// file's name without folder and ".txt"; at most 63 characters in all.
std::string TfmMain::RunningTip() const {
  std::string tip;
  for (int i = 0; i < tabs_.Count(); ++i) {
    const int number = NumberAt(i);
    TScanThread* runner = table_->At(number);
    if (!runner || !runner->Running()) continue;
    std::string entry = std::to_string(number);
    if (runner->Paused()) entry = "(" + entry + ")";
    std::string file = NameWithoutFolder(runner->FileName());
    // A name that is nothing but ".txt" is kept whole, and the comparison is case-sensitive, so
    // "farm.TXT" keeps its ending.
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".txt") == 0)
      file.resize(file.size() - 4);
    // Entries are separated by a carriage return: "0 farm", then "(2) fish". The cut at 63 below
    // may fall inside an entry.
    tip += (tip.empty() ? "" : "\r") + entry + " " + file;
  }
  return tip.substr(0, 63);
}

// Creates the procedure tab on first use and merely selects it afterwards.
void TfmMain::ShowProcedureTab() {
  if (TabIndexOf(TabStrip::kProcedureNumber) < 0) {
    tabs_.AddProcedureTab();
    AppendTabToRows(TabStrip::kProcedureNumber);
    // Runner and slot get the same delay, because LeaveTab copies the slot's value into the
    // stopped runner.
    table_->Create(TabStrip::kProcedureNumber).LineDelay.Set("100");
    model_.ResetSlot(TabStrip::kProcedureNumber, "100");
  }
  SelectTab(TabIndexOf(TabStrip::kProcedureNumber));
}

void TfmMain::miProcOpenClick() {
  ShowProcedureTab();
  // The tab is selected before the file is asked for, so the script is loaded into it; cancelling
  // the dialog leaves the tab shown.
  if (auto path = AskFile(MessageCatalog::Text(431), false, "")) LoadScriptFile(*path);
}

}  // namespace kestrix::ui

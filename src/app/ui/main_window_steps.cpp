// The interface steps that runners ask for, run on the interface thread while the
// runner waits (see qt_host.h).
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QToolTip>

#include "app/ui/main_window.h"
#include "app/ui/prompt_dialog.h"
#include "app/ui/text_convert.h"
#include "base/cp1251.h"

namespace kestrix::ui {

// A runner whose script is not in the editor leaves the marker, the gauge and the position label
// alone. They belong to the shown script.
void TfmMain::StepShowCurrentLine(TScanThread& runner) {
  if (!runner.ShownInEditor) return;
  const int line = runner.LineIndex;
  editor_->MarkLine(line);
  // The line index counts from 0 and the gauge from 1, capped at its maximum: with a maximum of
  // 10, index 9 shows 10, and so does index 10. The label below shows the raw index.
  gScript_->setValue(std::min(line + 1, gScript_->maximum()));
  pPos_->setText(QString::number(line));
}

// One row a numeric or string variable, in the order of the runner's WatchNames, with
// the timer row first when it is shown.
void TfmMain::StepShowWatch(TScanThread& runner) {
  if (!runner.ShownInEditor) return;
  const bool timer = model_.runOptions().showTimerVar;
  if (!timer && runner.WatchName == "timer") return;
  size_t rows;
  {
    // The variables are locked only while they are counted. The grid is changed after the lock is
    // released.
    auto vars = runner.Vars.Lock();
    rows = vars->NumVars.size() + vars->StrVars.size() + (timer ? 1 : 0);
  }
  // The grid is resized before any row is written, because SetGridRow drops a row beyond the
  // current count.
  if (sgVar_->rowCount() != static_cast<int>(rows)) sgVar_->setRowCount(static_cast<int>(rows));
  // A flagged name is appended once. Clearing both flags here keeps the next step from appending
  // it again.
  if (runner.WatchChanged || runner.WatchAddPending) {
    runner.WatchNames.push_back(runner.WatchName);
    runner.WatchChanged = false;
    runner.WatchAddPending = false;
  }
  for (size_t at = 0; at < runner.WatchNames.size(); ++at) {
    if (!EqualsNoCase1251(runner.WatchNames[at], runner.WatchName)) continue;
    // With the timer row hidden, later names move up by one, so index 3 fills row 2. Index 0 stays
    // at 0 and the row cannot become negative.
    const int row = static_cast<int>(at != 0 && !timer ? at - 1 : at);
    SetGridRow(row, runner.WatchName, runner.WatchValue);
    return;
  }
}

void TfmMain::SetGridRow(int row, const std::string& name, const std::string& value) {
  if (row < 0 || row >= sgVar_->rowCount()) return;
  // QTableWidget returns null for a cell that never had an item, so both cells get one before
  // their text is set.
  for (int column : {0, 1}) {
    if (!sgVar_->item(row, column)) sgVar_->setItem(row, column, new QTableWidgetItem);
  }
  sgVar_->item(row, 0)->setText(FromCp1251(name));
  sgVar_->item(row, 1)->setText(FromCp1251(value));
}

void TfmMain::StepShowWaitPanel(TScanThread& runner) {
  if (!runner.ShownInEditor) return;
  pRestWait_->setVisible(runner.WaitPanelVisible);
  lRestWait_->setText(FromCp1251(runner.MessageText));
}

void TfmMain::StepRefreshRunButtons(TScanThread& runner) {
  // The look is refreshed only if the selected tab is the shown one and the table still holds this
  // very runner for it, since ApplyLook takes the state from the table.
  if (runner.ShownInEditor && tabs_.SelectedNumber() == shownNumber_ &&
      table_->At(shownNumber_) == &runner) {
    run_->ApplyLook();
  }
}

void TfmMain::StepPressPause(TScanThread& runner) {
  run_->ShowPausePressed(runner);
}

void TfmMain::StepReleasePause(TScanThread& runner) {
  run_->ShowPauseReleased(runner);
}

void TfmMain::StepShowStopped(TScanThread& runner) {
  run_->ShowStopped(runner);
}

void TfmMain::StepShowStarted(TScanThread& runner) {
  run_->ShowStarted(runner);
}

void TfmMain::StepWriteLogLine(TScanThread& runner, const std::string& commandWord,
                               const std::string& text) {
  log_->WriteScriptLine(runner, commandWord, text);
}

void TfmMain::StepSaveLogPage(TScanThread& runner, LogPage page, const std::string& file) {
  // A failed save ends here as a system line in the log. The step returns nothing to the runner.
  if (!log_->SavePage(runner, page, file)) {
    log_->WriteSystemLine("Log: cannot save the page to " + file);
  }
}

void TfmMain::StepShowLoggingCommands(TScanThread& runner, bool on) {
  if (runner.ShownInEditor) ChangeShownSlot([on](ScriptSlot& s) { s.logCommands = on; });
}

void TfmMain::StepShowTabHint(TScanThread&, const std::string& text) {
  QToolTip::showText(tScript_->mapToGlobal(QPoint(0, tScript_->height() + 8)), FromCp1251(text),
                     tScript_, QRect(), 3000);
}

void TfmMain::StepBringToFront() {
  raise();
  activateWindow();
}

std::function<void()> TfmMain::StepOpenMessageBox(const std::string& caption,
                                                  const std::string& text,
                                                  std::function<void()> closed) {
  // A hook that returns true has answered the box: `closed` runs before this step returns, and the
  // closer has nothing left to do. Otherwise the real box opens.
  if (boxHook_) {
    if (boxHook_(BoxRequest{caption, text, false})) {
      closed();
      return [] {};
    }
  }
  auto* box = new QMessageBox(QMessageBox::Information, FromCp1251(caption), FromCp1251(text),
                              QMessageBox::Ok, this);
  box->setObjectName("scriptMessageBox");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  // The signal also comes when the closer below calls done(), so `closed` runs then too, not only
  // when the user closes the box.
  QObject::connect(box, &QMessageBox::finished, box, [closed] { closed(); });
  box->show();
  // The box deletes itself on closing. The guarded pointer then turns null, so a closer called
  // late does nothing.
  QPointer<QMessageBox> open(box);
  return [open] {
    if (open) open->done(QMessageBox::Ok);
  };
}

std::function<void()> TfmMain::StepOpenPrompt(const PromptRequest& request,
                                              std::function<void(PromptAnswer)> closed) {
  return OpenPromptDialog(this, request, std::move(closed));
}

std::vector<std::string> TfmMain::StepTabCaptions() {
  std::vector<std::string> captions;
  for (int number : tabs_.Numbers()) captions.push_back(std::to_string(number));
  return captions;
}

}  // namespace kestrix::ui

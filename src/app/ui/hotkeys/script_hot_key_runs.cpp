// What the start and the pause hot key of a script do: the shown script goes through its
// run buttons, so that the window shows what happened; another runs in the background.
#include "app/ui/run_controller.h"

namespace kestrix::ui {

bool RunController::HotKeyScriptList(int n) {
  TScanThread* runner = table_.At(n);
  if (!runner) return false;
  const bool shown = Shown(n, *runner);
  if (runner->Running() && !runner->Paused()) {
    if (shown) {
      view_.SetStartPressed(false);
      StartClicked();
    } else {
      StopInBackground(*runner);
    }
  } else if (shown && runner->Paused()) {
    view_.SetPausePressed(false);
    PauseClicked();
  } else if (shown) {
    // An empty editor leaves the script stopped.
    view_.SetStartPressed(true);
    StartClicked();
  } else if (runner->Paused()) {
    runner->Control.CancelStop();
    runner->Control.ReleasePause();
    runner->Resume();
  } else {
    StartInBackground(*runner);
  }
  window_.RepaintTabs();
  return true;
}

bool RunController::HotKeyScriptListPause(int n) {
  TScanThread* runner = table_.At(n);
  if (!runner) return false;
  if (!runner->Running()) return true;  // a stopped script has nothing to pause
  if (Shown(n, *runner)) {
    view_.SetPausePressed(!runner->Paused());
    PauseClicked();
  } else if (runner->Control.ReleasePause()) {
    runner->Resume();
  } else {
    runner->Control.Pause();
  }
  window_.RepaintTabs();
  return true;
}

}  // namespace kestrix::ui

// Loading and saving the scripts of the tabs, and the recent files.
#include <ctime>

#include "app/ui/script_file_controller.h"
#include "app/ui/script_files.h"
#include "base/cp1251.h"
#include "base/local_time.h"
#include "base/message_catalog.h"

namespace kestrix::ui {

namespace {

std::tm LocalNow() { return LocalTimeOf(std::time(nullptr)); }

}  // namespace

ScriptFileController::ScriptFileController(AppModel& model, RunnerTable& table,
                                           ScriptEditor& editor, FileWindow& window,
                                           std::string programFolder)
    : model_(model),
      table_(table),
      editor_(editor),
      window_(window),
      programFolder_(std::move(programFolder)) {}

// Works on a copy of the model's list and hands the whole list back, so the model sees one change.
void ScriptFileController::AddToRecentFiles(const std::string& name) {
  std::vector<std::string> files = model_.RecentFiles();
  AddRecentFile(files, programFolder_, name);
  model_.SetRecentFiles(std::move(files));
}

// Reads the file before touching anything, so a failure leaves the editor, the runner's name and
// the slot as they were. The name is stored relative to the program's folder, and the line delay
// is taken from that stored name.
bool ScriptFileController::Load(const std::string& name) {
  const int index = window_.CurrentIndex();
  const int number = window_.NumberAt(index);
  TScanThread* runner = table_.At(number);
  if (!runner) return false;
  const std::filesystem::path path = ResolveScriptPath(programFolder_, name);
  std::optional<std::vector<std::string>> lines = ReadScriptLines(path);
  if (!lines) {
    // The tab keeps what the editor held.
    window_.ShowErrorBox(MessageCatalog::Text(418) + "\r" + Utf8ToCp1251(path.string()));
    return false;
  }
  editor_.SetLines(*lines);
  const std::string stored = RelativeScriptName(programFolder_, name);
  runner->SetFileName(stored);
  // SetLines keeps the previous unsaved mark, which belonged to the old text, so it is cleared
  // here.
  editor_.SetModified(false);
  if (!window_.Starting()) AddToRecentFiles(stored);
  const std::string delay = LineDelayFromFileName(stored, model_.DefaultLineDelay());
  model_.ChangeSlot(number, [&](ScriptSlot& s) {
    s.modified = false;
    s.lineDelay = delay;
  });
  window_.FileNamed(index);
  window_.RepaintTabs();
  return true;
}

void ScriptFileController::LoadAsked() {
  if (auto path = window_.AskFile(MessageCatalog::Text(419), false, "")) {
    Load(*path);
    window_.FocusEditor();
  }
}

bool ScriptFileController::Save(int index) {
  TScanThread* runner = table_.At(window_.NumberAt(index));
  if (!runner) return false;
  // A script without a name goes through SaveAs, which comes back here once Rename has set one.
  if (runner->FileName().empty()) return SaveAs(index);
  if (std::optional<std::string> failure = Write(index)) {
    window_.ShowErrorBox(*failure);
    return false;
  }
  return true;
}

// Nothing returned means no failure, which includes a slot without a runner. Save and SaveForExit
// share this and differ only in how they present the failure text.
std::optional<std::string> ScriptFileController::Write(int index) {
  const int number = window_.NumberAt(index);
  TScanThread* runner = table_.At(number);
  if (!runner) return std::nullopt;
  const std::string name = runner->FileName();
  AddToRecentFiles(name);
  const std::filesystem::path path = ResolveScriptPath(programFolder_, name);
  // An error here is dropped because a folder that could not be made shows up as the failure of
  // the write below, with its reason.
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  // The back-up moves the old file away, so it has to come before the write, which then creates
  // the file anew under the same name.
  BackUpScriptFile(path, LocalNow());
  const bool selected = number == window_.ShownNumber();
  // All tabs share one editor, so it holds only the shown script's text; for any other tab the
  // lines come from its runner.
  const std::vector<std::string> lines = selected ? editor_.Lines() : *runner->LinesSnapshot();
  std::error_code reason;
  if (!WriteScriptLines(path, lines, &reason)) {
    return MessageCatalog::Text(308) + Utf8ToCp1251(path.string()) + ": " +
           Utf8ToCp1251(reason.message());
  }
  // The marks are cleared only after a successful write, and the editor's only when it holds this
  // script, or another tab's unsaved mark would be lost.
  if (selected) editor_.SetModified(false);
  model_.ChangeSlot(number, [&](ScriptSlot& s) { s.modified = false; });
  window_.RepaintTabs();
  return std::nullopt;
}

// Changes the name only and writes nothing; Cancel or an empty answer leaves the old name. The new
// name stays even if the write that follows fails.
bool ScriptFileController::Rename(int index) {
  TScanThread* runner = table_.At(window_.NumberAt(index));
  if (!runner) return false;
  std::optional<std::string> path =
      window_.AskFile(MessageCatalog::Text(420), true, runner->FileName());
  if (!path || path->empty()) return false;
  runner->SetFileName(RelativeScriptName(programFolder_, *path));
  AddToRecentFiles(*path);
  window_.FileNamed(index);
  return true;
}

bool ScriptFileController::SaveAs(int index) {
  return Rename(index) && Save(index);
}

bool ScriptFileController::SaveForExit(int index) {
  const int number = window_.NumberAt(index);
  std::optional<std::string> failure = Write(index);
  while (failure) {
    const std::string choice = *failure + "\r\rSave As: write script " + std::to_string(number) +
                               " to another file. Cancel: keep the window open with it.";
    if (!window_.AskSaveAsOrCancel(choice)) return false;
    // Cancel in the file dialog keeps the earlier failure, so the question is asked again; only
    // Cancel in that question ends the loop without a written file.
    if (Rename(index)) failure = Write(index);
  }
  return true;
}

}  // namespace kestrix::ui

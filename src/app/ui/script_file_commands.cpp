// Loading and saving the scripts of the tabs, the recent files and the template.
#include <QMessageBox>
#include <ctime>

#include "app/ui/main_window.h"
#include "app/ui/script_files.h"
#include "app/ui/text_convert.h"
#include "base/message_catalog.h"

namespace kestrix::ui {

namespace {

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

bool TfmMain::LoadScriptFile(const std::string& name) {
  const int index = tScript_->currentIndex();
  const int number = NumberAt(index);
  TScanThread* runner = table_->At(number);
  if (!runner) return false;
  const std::filesystem::path path = ResolveScriptPath(programFolder_, name);
  std::optional<std::vector<std::string>> lines = ReadScriptLines(path);
  if (!lines) {
    // The tab keeps what the editor held.
    ShowErrorBox(MessageCatalog::Text(418) + "\r" + Utf8ToCp1251(path.string()));
    return false;
  }
  editor_->SetLines(*lines);
  const std::string stored = RelativeScriptName(programFolder_, name);
  runner->SetFileName(stored);
  editor_->SetModified(false);
  if (!starting_) AddToRecentFiles(stored);
  const std::string delay = LineDelayFromFileName(stored, defaultLineDelay());
  model_.ChangeSlot(number, [&](ScriptSlot& s) {
    s.modified = false;
    s.lineDelay = delay;
  });
  UpdateDescription(index);
  features_.ScriptFileNamed(*this, number, stored);
  RepaintTabs();
  return true;
}

void TfmMain::btLoadClick() {
  if (auto path = AskFile(MessageCatalog::Text(419), false)) {
    LoadScriptFile(*path);
    editor_->widget()->setFocus();
  }
}

void TfmMain::miSaveClick() {
  SaveScript(tScript_->currentIndex());
}

void TfmMain::SaveScript(int index) {
  const int number = NumberAt(index);
  TScanThread* runner = table_->At(number);
  if (!runner) return;
  const std::string name = runner->FileName();
  if (name.empty()) {
    SaveScriptAs(index);
    return;
  }
  AddToRecentFiles(name);
  const std::filesystem::path path = ResolveScriptPath(programFolder_, name);
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  BackUpScriptFile(path, LocalNow());
  const bool selected = number == shownNumber_;
  const std::vector<std::string> lines = selected ? editor_->Lines() : *runner->LinesSnapshot();
  if (!WriteScriptLines(path, lines)) {
    ShowErrorBox("Cannot write " + Utf8ToCp1251(path.string()));
    return;
  }
  if (selected) editor_->SetModified(false);
  model_.ChangeSlot(number, [&](ScriptSlot& s) { s.modified = false; });
  RepaintTabs();
}

void TfmMain::btSaveClick() {
  SaveScriptAs(tScript_->currentIndex());
}

void TfmMain::SaveScriptAs(int index) {
  TScanThread* runner = table_->At(NumberAt(index));
  if (!runner) return;
  std::optional<std::string> path = AskFile(MessageCatalog::Text(420), true, runner->FileName());
  if (!path || path->empty()) return;
  runner->SetFileName(RelativeScriptName(programFolder_, *path));
  AddToRecentFiles(*path);
  UpdateDescription(index);
  features_.ScriptFileNamed(*this, NumberAt(index), runner->FileName());
  SaveScript(index);
}

void TfmMain::miSaveScriptTemplateClick() {
  scriptTemplate_ = editor_->Lines();
  settings_.WriteScriptTemplate(*this);
}

}  // namespace kestrix::ui

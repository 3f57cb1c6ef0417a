#pragma once
// The tabs' script files: loading a file into the selected tab, saving a tab's script
// (with its back-up) and saving it under a new name, and the recent files that go with
// each. It owns this slice of the main window's behaviour; the file names are the
// runners', the unsaved marks, delays and recent files the model's.
#include <optional>
#include <string>

#include "app/app_model.h"
#include "app/ui/script_editor.h"
#include "engine/runner_table.h"

namespace kestrix::ui {

// What the file commands ask of the window: the tabs, the boxes and the file dialog, and
// showing a tab's new file name.
class FileWindow {
 public:
  virtual ~FileWindow() = default;
  virtual int CurrentIndex() const = 0;
  virtual int NumberAt(int index) const = 0;
  virtual int ShownNumber() const = 0;
  // While the window starts, loaded files are no use of a file for the recent list.
  virtual bool Starting() const = 0;
  virtual void ShowErrorBox(const std::string& text) = 0;
  // Offers Save As and Cancel for a script that cannot be written; true for Save As.
  virtual bool AskSaveAsOrCancel(const std::string& text) = 0;
  // A 1251 path, or nothing for Cancel.
  virtual std::optional<std::string> AskFile(const std::string& title, bool save,
                                             const std::string& suggested) = 0;
  // The tab at `index` has a new file name: its description and the features follow.
  virtual void FileNamed(int index) = 0;
  virtual void RepaintTabs() = 0;
  virtual void FocusEditor() = 0;
};

class ScriptFileController {
 public:
  // programFolder: native, ending in a separator.
  ScriptFileController(AppModel& model, RunnerTable& table, ScriptEditor& editor,
                       FileWindow& window, std::string programFolder);

  // Into the selected tab; false (after a box) when the file cannot be read.
  bool Load(const std::string& name);
  void LoadAsked();  // btLoad
  // Under its name, or under one asked for when it has none; false (after a box) when
  // it was not written.
  bool Save(int index);
  bool SaveAs(int index);
  // At exit: a script that cannot be written is offered Save As, again until it is
  // written, or Cancel; false for Cancel, the edit kept.
  bool SaveForExit(int index);

 private:
  void AddToRecentFiles(const std::string& name);
  // Writes the script under its name, with the back-up; the failure's text, naming the
  // file and the system's reason, or nothing when written.
  std::optional<std::string> Write(int index);
  // The script's new file, asked for; false for Cancel.
  bool Rename(int index);

  AppModel& model_;
  RunnerTable& table_;
  ScriptEditor& editor_;
  FileWindow& window_;
  std::string programFolder_;
};

}  // namespace kestrix::ui

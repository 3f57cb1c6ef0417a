#pragma once
// One table of the last-objects panel ("Last Object" or "Last Target"): the grid of an
// IdTable with its Add and Delete buttons and the menu that opens, saves and clears it.
// The grid only shows the model; edits of its id and description cells go into it.
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/id_tables.h"

namespace kestrix::ui {

class IdTablePanel : public QWidget {
 public:
  struct Hooks {
    // The id the client holds now; nothing when it cannot be read.
    std::function<std::optional<uint32_t>()> readId;
    std::function<bool()> hex;
    // Text 430 when a row past 550 is refused.
    std::function<void(const std::string&)> showError;
    // The id text of a double-clicked number cell goes into the script editor.
    std::function<void(const std::string&)> insertIntoEditor;
    // A file name (UTF-8) from the save or open dialog; empty when cancelled.
    std::function<std::string(bool save)> chooseFile;
  };

  IdTablePanel(QWidget* owner, const QString& title, Hooks hooks);

  IdTable& model() { return model_; }
  QTableWidget* grid() const { return grid_; }
  QToolButton* addButton() const { return add_; }
  QToolButton* deleteButton() const { return delete_; }
  // The menu's three items, as the menu runs them.
  void Load();
  void Save();
  void Clear();
  // Shows the model again (after a change of the hexadecimal form, say).
  void ShowModel();

 private:
  void AddClicked();
  void CellDoubleClicked(int row, int column);

  IdTable model_;
  Hooks hooks_;
  QTableWidget* grid_;
  QToolButton* add_;
  QToolButton* delete_;
  bool showing_ = false;
};

}  // namespace kestrix::ui

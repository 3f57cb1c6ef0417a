#pragma once
// The character-parameter tool window: the character's values, the last message, the
// last objects and targets, the skills and the drink countdown, refreshed every 500 ms
// from the process of the window its owner chooses, and the client's title rebuilt from
// the ticked items. What it shows comes from ReadCharPanel; the window only puts texts on
// its widgets.
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/char_panel.h"
#include "app/client_actions.h"
#include "app/ui/client/custom_client_window.h"
#include "app/ui/client/id_table_panel.h"
#include "platform/desktop.h"

namespace kestrix::ui {

class CharPanelWindow : public QWidget {
 public:
  // The window and process to read from on a tick (no window: nothing is read).
  using Source = ClientSource;
  struct Hooks {
    std::function<Source()> source;
    std::function<int()> version;
    // The version chosen in the window's version box.
    std::function<void(int)> setVersion;
    std::function<bool()> hex;
    // A value double-clicked in the second column goes into the script editor.
    std::function<void(const std::string&)> insertIntoEditor;
    // For the last-object tables: an error box's text, and a table file's name (UTF-8)
    // from the save or open dialog, empty when cancelled.
    std::function<void(const std::string&)> showError;
    std::function<std::string(bool save)> chooseTableFile;
    // The shown script's variables as name and value; an edited value goes into the
    // variable of that name.
    std::function<std::vector<std::pair<std::string, std::string>>()> variables;
    std::function<void(const std::string& name, const std::string& value)> editVariable;
  };
  // The caption of the client options' group and of the menu item that refreshes them
  // (UTF-8; its "c" is a Latin one, as users know the caption).
  static constexpr const char* kClientOptionsCaption = "Наcтройки UO";
  static constexpr int kRefreshMs = 500;
  static constexpr int kDefaultDrinkDelay = 18;

  CharPanelWindow(QWidget* owner, platform::Desktop& desktop, Hooks hooks);

  // One refresh, as the timer makes it while the window is shown.
  void Refresh();

  QLabel* nameLabel() const { return name_; }
  QPlainTextEdit* values() const { return values_; }
  QLabel* lastMessage() const { return lastMessage_; }
  QListWidget* secondColumn() const { return secondColumn_; }
  QTableWidget* skills() const { return skills_; }
  QToolButton* skillsButton() const { return skillsButton_; }
  QCheckBox* sortSkills() const { return sortSkills_; }
  QSpinBox* drinkDelay() const { return drinkDelay_; }
  QLabel* drinkCountdown() const { return drinkCountdown_; }
  // The title items: hits, mana, stamina, armor, weight, gold, coordinates, drink timer.
  QCheckBox* titleItem(int i) const { return titleItems_[static_cast<size_t>(i)]; }
  // The five client options, tags 1 to 5.
  QCheckBox* clientOption(int tag) const { return options_[static_cast<size_t>(tag - 1)]; }
  // The option boxes from the bytes of a client window's process.
  void RefreshClientOptions(platform::Hwnd client);
  // Option tag's byte of the top client window inverted, as its box and its hot key do.
  void ToggleOption(int tag);
  QTimer* timer() const { return timer_; }
  QComboBox* versionBox() const { return version_; }  // cbClVer
  CustomClientWindow* customClient() const { return custom_; }
  // The box shows the version in use.
  void ShowVersion();
  // The layout: one of kCharPanelForms. Another value is refused with message 432 and
  // leaves the layout as it was.
  bool SetFormType(int formType);
  int FormType() const { return formType_; }
  QToolButton* layoutButton(size_t i) const { return layoutButtons_[i]; }
  // Hides or shows the version label and box and the layout buttons 1 to 5 and 7, as the
  // option that hides what belongs to the game client asks.
  void SetGameControlsHidden(bool hidden);
  QWidget* valuesPanel() const { return valuesPanel_; }
  QWidget* lastObjectsPanel() const { return lastObjectsPanel_; }
  QWidget* drinkPanel() const { return drinkPanel_; }
  QWidget* variablesPanel() const { return variablesPanel_; }
  QTableWidget* variables() const { return variables_; }  // sgVar
  // The ticked title items as the settings keep them.
  int ShowStatBits() const;
  void SetShowStatBits(int bits);
  IdTablePanel* lastObjects() const { return lastObjects_; }
  IdTablePanel* lastTargets() const { return lastTargets_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QHBoxLayout* BuildTopRow();
  void VersionChosen(int index);
  TitleItems CheckedTitleItems() const;
  void ShowSkills(const std::vector<SkillRow>& rows);
  QWidget* BuildVariablesPanel();
  void ShowVariables();
  void RebuildTitle(platform::Hwnd window, const CharPanelView& view);
  IdTablePanel* MakeIdTable(const QString& title, client::ClientValue value);

  platform::Desktop& desktop_;
  Hooks hooks_;
  DrinkTimer drink_;
  QTimer* timer_;
  QLabel* name_;
  QPlainTextEdit* values_;
  QLabel* lastMessage_;
  QListWidget* secondColumn_;
  QTableWidget* skills_;
  QToolButton* skillsButton_;
  QCheckBox* sortSkills_;
  QSpinBox* drinkDelay_;
  QLabel* drinkCountdown_;
  std::array<QCheckBox*, 8> titleItems_{};
  std::array<QCheckBox*, 5> options_{};
  IdTablePanel* lastObjects_ = nullptr;
  IdTablePanel* lastTargets_ = nullptr;
  QLabel* versionLabel_ = nullptr;
  QComboBox* version_ = nullptr;
  CustomClientWindow* custom_ = nullptr;
  std::array<QToolButton*, kCharPanelForms.size()> layoutButtons_{};
  QWidget* valuesPanel_ = nullptr;
  QWidget* lastObjectsPanel_ = nullptr;
  QWidget* drinkPanel_ = nullptr;
  QWidget* variablesPanel_ = nullptr;
  QTableWidget* variables_ = nullptr;
  bool fillingVariables_ = false;
  int formType_ = 16;
};

}  // namespace kestrix::ui

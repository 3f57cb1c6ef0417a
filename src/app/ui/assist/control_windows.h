#pragma once
// The ship, house and pet-and-vendor tool windows: each button speaks a game command into
// MainWorkWindow's chat line. The texts come from assist/control_panels.h; the house
// texts live in the settings the window is given, so a text edited here is the one the
// next click speaks and the one the options save.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "app/assist/control_panels.h"
#include "app/settings.h"
#include "app/ui/assist/assist_host.h"

namespace kestrix::ui {

// A tool window that types its commands into MainWorkWindow.
class CommandWindow : public QWidget {
 public:
  CommandWindow(AssistHost& host, const QString& caption, QWidget* parent);
  // Speaks text (code page 1251) into MainWorkWindow.
  void Speak(const std::string& text);
  // Told each time the window is shown or hidden, also by its close button, so that the
  // button that opens it shows whether it is open.
  void SetShownListener(std::function<void(bool shown)> listener) {
    shownListener_ = std::move(listener);
  }
  // "Hide" / "Show": hides or shows the window it was given (the main window); null when
  // the window has no such button.
  QPushButton* mainWindowButton() { return mainWindowButton_; }

 protected:
  // Adds the button that hides and shows mainWindow.
  void AddMainWindowButton(QLayout& layout, QWidget& mainWindow);
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

  AssistHost& host_;

 private:
  void ShowMainWindowState();

  std::function<void(bool)> shownListener_;
  QWidget* mainWindow_ = nullptr;
  QPushButton* mainWindowButton_ = nullptr;
};

// The ship and house windows carry the main window's Hide / Show button when given it.
class ShipWindow : public CommandWindow {
 public:
  ShipWindow(AssistHost& host, QWidget* parent = nullptr, QWidget* mainWindow = nullptr);
  QComboBox* speedBox() { return speed_; }
  // The button whose hint is the command ("Forward", "Stop", ...); null when none.
  QPushButton* button(const QString& command);

 private:
  QComboBox* speed_ = nullptr;
};

class HouseWindow : public CommandWindow {
 public:
  HouseWindow(AssistHost& host, HouseMenuSettings& texts, QWidget* parent = nullptr,
              QWidget* mainWindow = nullptr);
  QPushButton* button(int tag);
  // The right-click editor of a button: shows the text; Ok stores it (tests answer it).
  void EditText(int tag);
  QWidget* editor() { return editor_; }
  QLineEdit* editorField() { return editorField_; }
  QPushButton* editorOk() { return editorOk_; }

 private:
  HouseMenuSettings& texts_;
  int editedTag_ = 0;
  QWidget* editor_ = nullptr;
  QLineEdit* editorField_ = nullptr;
  QPushButton* editorOk_ = nullptr;
};

class AnimalWindow : public CommandWindow {
 public:
  AnimalWindow(AssistHost& host, QWidget* parent = nullptr);
  QPushButton* button(const QString& command);
  QCheckBox* prefixBox() { return usePrefix_; }
  QLineEdit* prefixEdit() { return prefix_; }
  QCheckBox* suffixBox() { return useSuffix_; }
  QLineEdit* suffixEdit() { return suffix_; }

 private:
  QCheckBox* usePrefix_ = nullptr;
  QLineEdit* prefix_ = nullptr;
  QCheckBox* useSuffix_ = nullptr;
  QLineEdit* suffix_ = nullptr;
};

}  // namespace kestrix::ui

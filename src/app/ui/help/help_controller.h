#pragma once
// The help menu's windows: the help window with the manual and the history, the About
// box, and the project's documentation page. Each window is made on first use and only
// hidden afterwards.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>

#include "app/ui/help/help_window.h"

namespace kestrix::ui {

// The About box: the program's name, version, licence and project page.
class AboutBox : public QDialog {
 public:
  static constexpr int kClientWidth = 389, kClientHeight = 388;
  explicit AboutBox(QWidget* owner);
  // Centred over the owner, within the desktop.
  void PlaceOver(const QWidget& owner);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class HelpController {
 public:
  // Opens an address; false when the system cannot. Shows a box (caption, text).
  using UrlOpener = std::function<bool(const QUrl&)>;
  using BoxShower = std::function<void(const std::string& caption, const std::string& text)>;

  HelpController(QWidget* mainWindow, UrlOpener open, BoxShower box);

  // miScriptHelpClick: hidden when shown, else loaded anew and shown.
  void ToggleHelp();
  HelpWindow* helpWindow() const { return help_; }
  void SetHelpOnTaskbar(bool onTaskbar);

  // miAboutClick.
  void ToggleAbout();
  AboutBox* aboutBox() const { return about_; }

  // miKestrixWikiClick: the project's documentation page in the browser.
  void OpenProjectPage();
  static QUrl ProjectPage();

 private:
  QWidget* main_;
  UrlOpener open_;
  BoxShower box_;
  DocumentFinder finder_;
  bool helpOnTaskbar_ = false;
  QPointer<HelpWindow> help_;
  QPointer<AboutBox> about_;
};

}  // namespace kestrix::ui

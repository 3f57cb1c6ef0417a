#pragma once
// The language menu: "Default" and the six languages as radio items. Choosing a language
// makes its table current and applies the control table; Default only says that it takes
// effect at the next start.
#include <QObject>
#include <functional>
#include <string>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;

namespace kestrix::ui {

struct BoxRequest;

class LanguageMenu : public QObject {
 public:
  struct Hooks {
    // Shows a message box.
    std::function<void(const BoxRequest&)> showBox;
    // A language was chosen: what to store in the settings, and its code ("" Default).
    std::function<void(int stored, const std::string& code)> chosen;
    // The current language's texts are to be applied to the window.
    std::function<void()> apply;
  };

  LanguageMenu(QMenuBar& bar, Hooks hooks);

  // miLangSelect: the click handler of the seven items, by the item's tag.
  void miLangSelect(QAction& item);
  // The choice at start-up for the settings' stored value (99 when absent).
  void ChooseAtStart(int stored, const std::string& userLocale);
  QAction* ItemForTag(int tag) const;

 private:
  QMenu* menu_ = nullptr;
  QActionGroup* group_ = nullptr;
  Hooks hooks_;
};

}  // namespace kestrix::ui

#pragma once
// The log window: the log panel with one read-only page a time (the common page "M" and
// one page per script tab) and the tab row along its bottom. It shows the pages of a
// LogBook and holds no lines of its own. Its close button only hides it.
#include <QFont>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

namespace kestrix {
class LogBook;
}

namespace kestrix::ui {

class LogWindow : public QWidget {
 public:
  static constexpr const char* kCommonCaption = "M";

  // closeClicked runs instead of closing (the log button's toggle).
  LogWindow(QWidget* owner, const LogBook& book, std::function<void()> closeClicked);

  // The page of a script (its number) gets a tab at the end of the row.
  void AddPage(const std::string& owner);
  void RemovePage(const std::string& owner);
  void RenamePage(const std::string& from, const std::string& to);
  // Shows the page after it changed: the new line appended, or the whole text after a
  // trim or a clear.
  void LineAdded(const std::string& owner, const std::string& line, bool trimmed);
  void Reload(const std::string& owner);
  void ReloadAll();

  // Shows the page of that owner ("" the common page), or "M" when it has none.
  void ShowPage(const std::string& owner);
  std::string ShownPage() const;
  QTabBar* tabs() { return tcLog_; }
  QPlainTextEdit* page(const std::string& owner);

  void SetPanelFont(const QFont& font);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QPlainTextEdit* MakePage(const std::string& owner);
  void OnTabChanged(int index);
  void FitTabRow();

  const LogBook& book_;
  std::function<void()> closeClicked_;
  QStackedWidget* pLog_ = nullptr;
  QTabBar* tcLog_ = nullptr;
  std::map<std::string, QPlainTextEdit*> pages_;
};

}  // namespace kestrix::ui

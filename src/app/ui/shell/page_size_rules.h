#pragma once
// The main window's size by page: freely sizeable on the script page, where its size and
// whether it was maximized are remembered; the compact fixed size on every other page.
// It watches the page control and the window; the window's pages are given to it.
#include <QMainWindow>
#include <QObject>
#include <QSize>
#include <QTabWidget>

namespace kestrix::ui {

class PageSizeRules : public QObject {
 public:
  static constexpr QSize kWindowMinimum{241, 343};
  static constexpr QSize kPagesMinimum{233, 289};

  PageSizeRules(QMainWindow& window, QTabWidget& pages, QWidget* scriptPage);

  // "ScriptWidth", "ScriptHeight" of the settings.
  void SetScriptPageSize(QSize size) { scriptSize_ = size; }
  QSize ScriptPageSize() const;
  bool ScriptPageMaximized() const { return maximized_; }
  bool OnScriptPage() const { return onScriptPage_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PageChanged(int index);
  void EnterScriptPage();
  void LeaveScriptPage();
  // The compact page's fixed size: what the shown page asks for, at least the minimum.
  void FitCompactPage();

  QMainWindow& window_;
  QTabWidget& pages_;
  QWidget* scriptPage_;
  QSize scriptSize_;
  bool maximized_ = false;
  bool onScriptPage_ = true;
  bool applying_ = false;  // a change made here, not by the user
};

}  // namespace kestrix::ui

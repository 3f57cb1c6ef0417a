#pragma once
// The log as the main window has it: the LogBook (pages and file), the log window made
// on first use and only hidden afterwards, its placement and the log options. Runs on the
// interface thread.
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/log_book.h"
#include "app/settings.h"
#include "app/ui/log/log_window.h"
#include "engine/host.h"

namespace kestrix::ui {

struct LogOptions {
  bool logging = false;                               // miLogging: lines also go to the file
  bool autoOpen = true;                               // miAutoOpenLog
  bool stayOnTop = true;                              // miSOTLogWindow
  bool rememberPosition = false;                      // miSPosKestrix
  int64_t limitMb = 10;                               // LogLimitMb, only from the settings file
  std::array<int, 4> savedBounds = {-1, -1, -1, -1};  // LogPos: left, top, width, height
  LogFontSetting font;
};

// The options as the settings file holds them, and back.
LogOptions LogOptionsFromSettings(const Settings& settings);
void CollectLogOptions(const LogOptions& options, Settings& settings);
QFont QFontFromLogFont(const LogFontSetting& font);

class LogController {
 public:
  static constexpr int kScriptWidth = 279, kScriptHeight = 332;  // a script's open
  static constexpr int kUserWidth = 475, kUserHeight = 332;      // the log button
  static constexpr const char* kFileName = "kestrix.log";

  // The file lies in the program's folder (a native path ending in a separator).
  LogController(QWidget* mainWindow, const std::string& programFolder);
  ~LogController();

  void ApplyOptions(const LogOptions& options);
  const LogOptions& options() const { return options_; }
  LogBook& book() { return book_; }

  void WriteScriptLine(TScanThread& runner, const std::string& commandWord,
                       const std::string& text);
  // The main window's own lines: never a script's, never held up by its log level.
  void WriteSystemLine(const std::string& text, const std::string& owner = "");

  // miLogWindowClick: creates the window the first time, then shows or hides it.
  void Toggle();
  // A script's "set logging open": its bounds, where given, and shown.
  void OpenForScript(const LogBounds& bounds);
  void Hide();
  bool Shown() const;
  LogWindow* window() const { return window_; }
  // Runs once when the window is made (the stay-on-top care of floating windows).
  void SetWindowCreated(std::function<void(QWidget*)> created) { created_ = std::move(created); }

  // The script tabs: a page each, in the order the tabs were added.
  void AddPage(int number);
  void RemovePage(int number);
  void RenumberPage(int from, int to);
  // The selected script changed: a shown script page follows it.
  void FollowScript(int number);

  void ClearPage(TScanThread& runner, LogPage page);
  void ClearAllPages();
  bool SavePage(TScanThread& runner, LogPage page, const std::string& file1251);

  // The font dialog with the log's font; OK gives every page and the tab row the font.
  // (The editor's font dialog replaces the system's one here once it has Apply.)
  void ChooseFont();
  void SetFont(const LogFontSetting& font);

  // "LogPos" as the window stands now (the saved one while it was never made).
  std::string PlacementText() const;
  void CloseFile() { book_.CloseFile(); }

 private:
  void Create(bool scriptRequest, const LogBounds& bounds);
  void Place(bool scriptRequest, const LogBounds& bounds);
  void AutoOpen();
  std::string PageOf(TScanThread& runner, LogPage page) const;

  QWidget* main_;
  LogBook book_;
  LogOptions options_;
  std::vector<std::string> tabOrder_;
  QPointer<LogWindow> window_;
  std::function<void(QWidget*)> created_;
};

}  // namespace kestrix::ui

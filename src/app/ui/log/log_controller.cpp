#include "app/ui/log/log_controller.h"

#include <QFontDialog>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "app/ui/text_convert.h"
#include "base/file_paths.h"
#include "engine/runner.h"

namespace kestrix::ui {

namespace {

constexpr int kRememberMainWindow = 4;  // bit of SaveWinPosition

bool Given(int a, int b) {
  return a != -1 && b != -1;
}

}  // namespace

LogOptions LogOptionsFromSettings(const Settings& settings) {
  const KestrixSettings& k = settings.kestrix;
  LogOptions options;
  options.logging = k.logging;
  options.autoOpen = k.autoOpenLog;
  options.stayOnTop = k.sotLogWindow;
  options.rememberPosition = (k.saveWinPosition & kRememberMainWindow) != 0;
  options.limitMb = k.logLimitMb;
  if (auto bounds = ParseIntList(k.logPos, 4)) {
    std::copy(bounds->begin(), bounds->end(), options.savedBounds.begin());
  }
  options.font = ParseLogFont(k.logFont);
  return options;
}

void CollectLogOptions(const LogOptions& options, Settings& settings) {
  KestrixSettings& k = settings.kestrix;
  k.logging = options.logging;
  k.autoOpenLog = options.autoOpen;
  k.sotLogWindow = options.stayOnTop;
  k.logFont = FormatLogFont(options.font);
}

QFont QFontFromLogFont(const LogFontSetting& setting) {
  QFont font(FromCp1251(setting.name));
  if (setting.size > 0) font.setPointSize(setting.size);
  font.setBold((setting.style & 1) != 0);
  font.setItalic((setting.style & 2) != 0);
  font.setUnderline((setting.style & 4) != 0);
  font.setStrikeOut((setting.style & 8) != 0);
  return font;
}

LogController::LogController(QWidget* mainWindow, const std::string& programFolder)
    : main_(mainWindow), book_(FileSystemPath(programFolder + kFileName)) {
  book_.SetLimitMb(options_.limitMb);
  book_.SetListener([this](const std::string& owner, const std::string& line, bool trimmed) {
    if (window_) window_->LineAdded(owner, line, trimmed);
  });
}

LogController::~LogController() {
  book_.SetListener({});
}

void LogController::ApplyOptions(const LogOptions& options) {
  options_ = options;
  book_.SetFileLogging(options.logging);
  book_.SetLimitMb(options.limitMb);
  if (window_) window_->SetPanelFont(QFontFromLogFont(options.font));
}

// A line written while the window is absent or hidden opens it, when asked to.
void LogController::AutoOpen() {
  if (options_.autoOpen && !Shown()) Toggle();
}

void LogController::WriteScriptLine(TScanThread& runner, const std::string& commandWord,
                                    const std::string& text) {
  if (runner.LogEnabled < 1) return;
  AutoOpen();
  book_.WriteScriptLine(runner, commandWord, text, LocalLogTimeNow());
}

void LogController::WriteSystemLine(const std::string& text, const std::string& owner) {
  AutoOpen();
  book_.WriteSystemLine(text, LocalLogTimeNow(), owner);
}

bool LogController::Shown() const {
  return window_ && window_->isVisible();
}

void LogController::Toggle() {
  if (!window_) {
    Create(false, LogBounds{});
    return;
  }
  window_->setVisible(!window_->isVisible());
}

void LogController::Hide() {
  if (window_) window_->hide();
}

void LogController::OpenForScript(const LogBounds& bounds) {
  if (!window_) {
    Create(true, bounds);
    return;
  }
  if (Given(bounds.width, bounds.height)) window_->resize(bounds.width, bounds.height);
  if (Given(bounds.left, bounds.top)) window_->move(bounds.left, bounds.top);
  window_->show();
}

void LogController::Create(bool scriptRequest, const LogBounds& bounds) {
  window_ = new LogWindow(main_, book_, [this] { Toggle(); });
  if (options_.stayOnTop) {
    window_->setWindowFlags(window_->windowFlags() | Qt::WindowStaysOnTopHint);
  }
  for (const std::string& owner : tabOrder_) window_->AddPage(owner);
  window_->SetPanelFont(QFontFromLogFont(options_.font));
  Place(scriptRequest, bounds);
  if (created_) created_(window_);
  window_->show();
}

// Beside the main window's right edge, or where it was last time; within the desktop.
void LogController::Place(bool scriptRequest, const LogBounds& bounds) {
  const QRect main = main_->frameGeometry();
  const std::array<int, 4>& saved = options_.savedBounds;
  int left = main.x() + main.width(), top = main.y();
  if (options_.rememberPosition) {
    if (saved[0] != -1) left = saved[0];
    if (saved[1] != -1) top = saved[1];
  }
  int width = kUserWidth, height = kUserHeight;
  if (scriptRequest) {
    const bool sized = Given(bounds.width, bounds.height);
    width = sized ? bounds.width : kScriptWidth;
    height = sized ? bounds.height : kScriptHeight;
    if (Given(bounds.left, bounds.top)) {
      left = bounds.left;
      top = bounds.top;
    }
  }
  if (options_.rememberPosition && saved[2] != -1 && saved[3] != -1) {
    width = saved[2];
    height = saved[3];
  }
  const QScreen* screen = main_->screen() ? main_->screen() : QGuiApplication::primaryScreen();
  const int desktopWidth = screen ? screen->geometry().width() : 0;
  if (desktopWidth > 0 && left + width > desktopWidth) left = main.x() - width;
  left = std::max(left, 0);
  window_->resize(width, height);
  window_->move(left, top);
}

void LogController::AddPage(int number) {
  const std::string owner = std::to_string(number);
  if (std::find(tabOrder_.begin(), tabOrder_.end(), owner) != tabOrder_.end()) return;
  tabOrder_.push_back(owner);
  book_.AddScriptPage(owner);
  if (window_) window_->AddPage(owner);
}

void LogController::RemovePage(int number) {
  const std::string owner = std::to_string(number);
  tabOrder_.erase(std::remove(tabOrder_.begin(), tabOrder_.end(), owner), tabOrder_.end());
  book_.RemoveScriptPage(owner);
  if (window_) window_->RemovePage(owner);
}

void LogController::RenumberPage(int from, int to) {
  const std::string before = std::to_string(from), after = std::to_string(to);
  std::replace(tabOrder_.begin(), tabOrder_.end(), before, after);
  book_.RenameScriptPage(before, after);
  if (window_) window_->RenamePage(before, after);
}

void LogController::FollowScript(int number) {
  if (!window_ || window_->ShownPage().empty()) return;
  window_->ShowPage(std::to_string(number));
}

std::string LogController::PageOf(TScanThread& runner, LogPage page) const {
  return page == LogPage::Common ? std::string() : LogPageOwner(runner);
}

void LogController::ClearPage(TScanThread& runner, LogPage page) {
  const std::string owner = PageOf(runner, page);
  book_.ClearPage(owner);
  if (window_) window_->Reload(owner);
}

void LogController::ClearAllPages() {
  book_.ClearAllPages();
  if (window_) window_->ReloadAll();
}

bool LogController::SavePage(TScanThread& runner, LogPage page, const std::string& file1251) {
  return book_.SavePage(PageOf(runner, page), FileSystemPath(file1251));
}

void LogController::ChooseFont() {
  bool chosen = false;
  const QFont font =
      QFontDialog::getFont(&chosen, QFontFromLogFont(options_.font), main_, "Выбрать шрифт лога");
  if (!chosen) return;
  LogFontSetting setting = options_.font;
  setting.name = ToCp1251(font.family());
  setting.size = font.pointSize() > 0 ? font.pointSize() : setting.size;
  setting.style = (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                  (font.strikeOut() ? 8 : 0);
  SetFont(setting);
}

void LogController::SetFont(const LogFontSetting& font) {
  options_.font = font;
  if (window_) window_->SetPanelFont(QFontFromLogFont(font));
}

std::string LogController::PlacementText() const {
  std::array<int, 4> bounds = options_.savedBounds;
  if (window_) {
    const QRect frame = window_->frameGeometry();
    bounds = {frame.x(), frame.y(), window_->width(), window_->height()};
  }
  return std::to_string(bounds[0]) + "," + std::to_string(bounds[1]) + "," +
         std::to_string(bounds[2]) + "," + std::to_string(bounds[3]);
}

}  // namespace kestrix::ui

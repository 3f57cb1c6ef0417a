#pragma once
// The real main window under Qt's offscreen platform, on an empty simulated desktop,
// with its program folder in a fresh temporary folder. Every box the window would show
// is recorded and answered by the test (OK, or the next queued answer); script message
// boxes can be left open to test what happens while a runner waits in one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/runner_services.h"
#include "app/ui/main_window.h"
#include "event_deadline.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_desktop.h"

namespace kestrix::ui::testing {

inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "kestrix_ui_tests";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance()) return;
  // A screen of a common laptop's size, where the first window must fit. The platform's
  // options are split at colons, so the file is named relative to the temporary folder,
  // made the current one for the moment the platform reads it: a Windows path's drive
  // letter would end the option.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  const std::string screen = "kestrix-ui-screen-" + std::to_string(::getpid()) + ".json";
  std::ofstream(screen) << R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366,)"
                        << R"( "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screen.c_str());
  new QApplication(argc, argv);
  std::filesystem::remove(screen);
  std::filesystem::current_path(previous);
}

// Processes events until the condition holds or the event deadline has passed.
inline bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kestrix::testing::kEventDeadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A script name written with "/" as the window keeps it on this system, whose separator
// the file system names.
inline std::string Native(std::string name) {
  std::replace(name.begin(), name.end(), '/',
               static_cast<char>(std::filesystem::path::preferred_separator));
  return name;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class UiTest : public ::testing::Test {
 protected:
  UiTest() = default;
  // A desktop that holds what the scenario lays out (by default an empty one).
  explicit UiTest(const sim::Scenario& scenario)
      : desktop{scenario, SystemClock(), std::make_unique<sim::TraceWriter>(trace)} {}
  static void SetUpTestSuite() { EnsureApplication(); }

  void SetUp() override {
    static int counter = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("kestrix-ui-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }

  void TearDown() override {
    window.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // With slashes, as the program has its own folder from Qt on every system.
  std::string Folder() const { return folder_.generic_string() + "/"; }

  TfmMain& Open(std::vector<std::string> parameters = {}, SettingsHooks* settings = nullptr,
                FeatureHooks* features = nullptr) {
    TfmMain::Setup setup{desktop,
                         services,
                         Folder(),
                         std::move(parameters),
                         settings,
                         features,
                         [this](const BoxRequest& box) { return Answer(box); },
                         [this](const std::string&) { return NextFile(); },
                         {},
                         {},
                         trayAvailable};
    window = std::make_unique<TfmMain>(std::move(setup));
    window->show();
    Find<QLineEdit>("edPause")->setText("0");
    return *window;
  }

  template <typename T>
  T* Find(const char* name) {
    T* found = window->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  QToolButton* Start() { return Find<QToolButton>("btStart"); }
  QToolButton* Pause() { return Find<QToolButton>("sbPause"); }
  QPlainTextEdit* Editor() { return Find<QPlainTextEdit>("mmScript"); }
  TScanThread& Runner(int slot) { return *window->runners().At(slot); }

  // Waits until the runner sits in a wait of the given kind.
  bool SitsIn(int slot, SuspendPoint point) {
    return Eventually([&] {
      TScanThread* r = window->runners().At(slot);
      return r && r->suspension().Where() == point;
    });
  }

  std::optional<int> Answer(const BoxRequest& box) {
    boxes.push_back(box);
    if (leaveScriptBoxesOpen && !box.question && box.caption != TfmMain::kErrorCaption) {
      return std::nullopt;
    }
    if (!answers.empty()) {
      int answer = answers.front();
      answers.pop_front();
      return answer;
    }
    return QMessageBox::Ok;
  }

  std::optional<std::string> NextFile() {
    if (files.empty()) return std::nullopt;
    std::string file = files.front();
    files.pop_front();
    return file;
  }

  std::ostringstream trace;  // what the desktop was asked to do
  sim::SimDesktop desktop{sim::Scenario{}, SystemClock(),
                          std::make_unique<sim::TraceWriter>(trace)};
  RunnerServices services;
  std::unique_ptr<TfmMain> window;
  std::vector<BoxRequest> boxes;
  std::deque<int> answers;
  std::deque<std::string> files;
  bool leaveScriptBoxesOpen = false;
  // Whether the desktop has a notification area; none: the system's answer.
  std::function<bool()> trayAvailable;

 private:
  std::filesystem::path folder_;
};

}  // namespace kestrix::ui::testing

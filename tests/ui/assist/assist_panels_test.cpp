// The assistant panels' widgets under the offscreen platform, on a simulated desktop with
// one client window whose messages the trace shows.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/assist/clickers_panel.h"
#include "app/ui/assist/control_windows.h"
#include "app/ui/assist/macros_bar.h"
#include "app/ui/assist/other_tab_groups.h"
#include "app/ui/assist/start_login_group.h"
#include "base/message_catalog.h"
#include "engine/options.h"
#include "event_deadline.h"
#include "platform/sim/sim_desktop.h"

namespace kestrix::ui {
namespace {

constexpr platform::Hwnd kClient = 1001;

const char* const kScenario = R"json({
  "cursor": {"x": 204, "y": 174},
  "windows": [
    {"handle": 1001, "class": "Ultima Online", "title": "Client - Hero (Atlantic)", "pid": 77,
     "rect": [100, 50, 900, 650], "client": [4, 24, 796, 596]},
    {"handle": 2000, "class": "Ultima Online", "title": "started", "pid": 10000,
     "rect": [0, 0, 640, 480]}],
  "processes": [{"pid": 77, "memory": [
    {"address": 4096, "u32": [8192]},
    {"address": 8192, "u32": [12288]},
    {"address": 12288, "text": "GM Page from Bob\u0000"}]}]
})json";

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "kestrix_ui_assist_tests";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
}

bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kestrix::testing::kEventDeadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

class TestHost : public AssistHost {
 public:
  TestHost() : desktop_(Load(), SystemClock(), std::make_unique<sim::TraceWriter>(trace_)) {}

  platform::Desktop& desktop() override { return desktop_; }
  platform::Hwnd MainWorkWindow() override { return mainWork; }
  platform::Hwnd SecondWindow() override { return second; }
  platform::Hwnd CurrentScriptWindow() override { return scriptWindow; }
  void ShowError(const std::string& text) override { errors.push_back(text); }
  void BindMainWorkWindow(platform::Hwnd window, platform::ProcessRef) override {
    mainWork = window;
  }
  uint64_t LastMessageAddress() override { return 4096; }

  // The trace's lines that contain part.
  std::vector<std::string> TraceWith(const std::string& part) const {
    std::vector<std::string> lines;
    std::istringstream in(trace_.str());
    for (std::string line; std::getline(in, line);) {
      if (line.find(part) != std::string::npos) lines.push_back(line);
    }
    return lines;
  }
  // The characters sent to the client as WM_CHAR, in order.
  std::string TypedText() const {
    std::string text;
    for (const std::string& line : TraceWith("\"msg\":258")) {
      const size_t at = line.find("\"wparam\":") + 9;
      text += static_cast<char>(std::stoi(line.substr(at)));
    }
    return text;
  }

  platform::Hwnd mainWork = kClient, second = 0, scriptWindow = kClient;
  std::vector<std::string> errors;

 private:
  static sim::Scenario Load() {
    auto result = sim::ParseScenario(kScenario);
    EXPECT_TRUE(result.ok) << result.error;
    return result.scenario;
  }
  std::ostringstream trace_;
  sim::SimDesktop desktop_;
};

class AssistPanelsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override { MessageCatalog::SetLanguageBase(kLanguageBuiltIn); }
  TestHost host;
};

TEST_F(AssistPanelsTest, APauseKeepsTheInterfaceAnswering) {
  bool handled = false;
  QMetaObject::invokeMethod(qApp, [&] { handled = true; }, Qt::QueuedConnection);
  WaitAnswering(20);
  EXPECT_TRUE(handled) << "an event that came during the pause was handled in it";
}

TEST_F(AssistPanelsTest, AClickerRowRunsItsCountThenPopsUp) {
  ClickersPanel panel(host);
  panel.intervalEdit(1)->setText("20");
  panel.countEdit(1)->setText("2");
  panel.actionBox(1)->setCurrentText("A");
  panel.backspaceBox(1)->setChecked(true);
  QTest::mouseClick(panel.startButton(1), Qt::LeftButton);
  EXPECT_TRUE(panel.startButton(1)->isChecked());
  EXPECT_FALSE(panel.countEdit(1)->isEnabled());
  ASSERT_TRUE(Eventually([&] { return !panel.startButton(1)->isChecked(); }));
  EXPECT_TRUE(panel.countEdit(1)->isEnabled());
  EXPECT_EQ(host.TraceWith("\"msg\":256").size(), 2u);
  EXPECT_EQ(host.TypedText(), "A\bA\b");
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(AssistPanelsTest, AClickerRowThatCannotStartSaysWhyAndStaysUp) {
  ClickersPanel panel(host);
  QTest::mouseClick(panel.startButton(0), Qt::LeftButton);  // no click kind chosen
  panel.actionBox(4)->setCurrentText("F1");
  QTest::mouseClick(panel.startButton(4), Qt::LeftButton);  // no second window
  ASSERT_EQ(host.errors.size(), 2u);
  EXPECT_EQ(host.errors[0], MessageCatalog::Text(assist::kNoClickKindMessage));
  EXPECT_EQ(host.errors[1], MessageCatalog::Text(assist::kNoWorkWindowMessage) + "\"Ctrl+B\"");
  EXPECT_FALSE(panel.startButton(0)->isChecked());
  EXPECT_FALSE(panel.startButton(4)->isChecked());
}

TEST_F(AssistPanelsTest, ControlWindowsSpeakTheirCommands) {
  ShipWindow ship(host);
  ship.speedBox()->setCurrentText("Full");
  QTest::mouseClick(ship.button("Forward"), Qt::LeftButton);
  QTest::mouseClick(ship.button("Stop"), Qt::LeftButton);
  AnimalWindow animal(host);
  QTest::mouseClick(animal.button("stay"), Qt::LeftButton);
  EXPECT_EQ(host.TypedText(), "Full Forward\rStop\rall stay\r");
}

TEST_F(AssistPanelsTest, AHouseTextEditedIsTheOneSpokenAndStored) {
  HouseMenuSettings texts;
  HouseWindow house(host, texts);
  house.EditText(4);
  EXPECT_EQ(house.editorField()->text(), "I ban thee");
  house.editorField()->setText("Go away");
  QTest::mouseClick(house.editorOk(), Qt::LeftButton);
  EXPECT_FALSE(house.editor()->isVisible());
  EXPECT_EQ(texts.ban, "Go away");
  QTest::mouseClick(house.button(4), Qt::LeftButton);
  EXPECT_EQ(host.TypedText(), "Go away\r");
}

TEST_F(AssistPanelsTest, TheMacroBarTypesEditsAndCutsLongNames) {
  MacrosBar bar(host, 5, {});
  bar.EditMacro(2);
  bar.editorName()->setText(QString(200, 'W'));
  bar.editorPause()->setText("0");
  bar.editorLines()->setPlainText("hello\n\nbye\nignored");
  QTest::mouseClick(bar.editorOk(), Qt::LeftButton);
  const MacroButton& record = bar.records()[1];
  EXPECT_LT(record.name.size(), 200u);
  EXPECT_FALSE(record.name.empty());
  EXPECT_EQ(record.strings, (std::array<std::string, 3>{"hello", "", "bye"}));
  const QFontMetrics metrics(bar.font());
  EXPECT_LE(metrics.horizontalAdvance(bar.button(2)->text()),
            metrics.horizontalAdvance(QString::fromUtf8(assist::kMacroPlaceholder.data())));
  QTest::mouseClick(bar.button(2), Qt::LeftButton);
  EXPECT_EQ(host.TypedText(), "hello\rbye\r");
  host.scriptWindow = 0;
  QTest::mouseClick(bar.button(2), Qt::LeftButton);
  EXPECT_EQ(host.errors, std::vector<std::string>{"UO not found"});
}

TEST_F(AssistPanelsTest, TheMacroBarShrinksTenTicksAfterTheMouseLeft) {
  MacrosBar bar(host, 3, {});
  bar.TimerTick();
  EXPECT_EQ(bar.height(), 22);  // full until first touched
  bar.MouseMovedOver();
  for (int tick = 0; tick < 9; ++tick) bar.TimerTick();
  EXPECT_EQ(bar.height(), 22);
  bar.TimerTick();
  EXPECT_EQ(bar.height(), 3);
  bar.MouseMovedOver();
  EXPECT_EQ(bar.height(), 22);
}

TEST_F(AssistPanelsTest, TheAlarmClampsItsIntervalBeepsAndStartsTheScript) {
  QString now = "7:32:10";
  int starts = 0;
  AlarmGroup alarm(
      host, [&] { return now; }, [&] { ++starts; });
  alarm.hourBox()->setValue(7);
  alarm.minuteBox()->setValue(30);
  alarm.delayEdit()->setText("100");
  QTest::mouseClick(alarm.button(), Qt::LeftButton);
  EXPECT_TRUE(alarm.on());
  EXPECT_EQ(alarm.delayEdit()->text(), "500");
  EXPECT_FALSE(alarm.delayEdit()->isEnabled());
  EXPECT_EQ(alarm.button()->text(), "7:32:10");
  alarm.Tick();
  EXPECT_EQ(host.TraceWith("\"sound\"").size(), 1u);
  alarm.scriptBox()->setChecked(true);
  alarm.Tick();
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(alarm.on());
  EXPECT_EQ(alarm.button()->text(), "On\\Off");
  // The fields wrap round at their ends.
  alarm.hourBox()->setValue(23);
  alarm.hourBox()->stepUp();
  EXPECT_EQ(alarm.hourBox()->value(), 0);
  alarm.minuteBox()->setValue(0);
  alarm.minuteBox()->stepDown();
  EXPECT_EQ(alarm.minuteBox()->value(), 59);
}

TEST_F(AssistPanelsTest, AutoMovePointsAreStoredFromTheCursor) {
  AutoMoveGroup group(host);
  group.SetPoint(2);
  EXPECT_EQ(group.pointButton(2)->text(), "100, 100");
  group.pointButton(3)->setChecked(true);
  host.desktop().SetCursorPos(1500, 900);  // no window there
  EXPECT_TRUE(group.PickWhileDown());
  EXPECT_FALSE(group.pointButton(3)->isChecked());
  EXPECT_EQ(group.pointButton(3)->text(), "300, 240");
  EXPECT_EQ(host.errors, std::vector<std::string>{MessageCatalog::Text(411)});
  AutoMoveSettings settings;
  group.Store(settings);
  EXPECT_EQ(settings.coords[1], "100, 100");
}

TEST_F(AssistPanelsTest, ThePageWatcherBlinksAPagedClientUntilSwitchedOff) {
  PageWatchGroup group(host, [&] { return host.LastMessageAddress(); });
  group.chooseButton()->setChecked(true);
  EXPECT_TRUE(group.PickWhileDown());
  EXPECT_EQ(group.chooseButton()->text(), " Hero");
  group.watchBox()->setChecked(true);
  EXPECT_TRUE(group.beepBox()->isEnabled());
  ASSERT_TRUE(Eventually([&] { return !host.TraceWith("\"flash\"").empty(); }));
  group.watchBox()->setChecked(false);
  EXPECT_EQ(host.TraceWith("\"sound\"").size(), 1u);
  EXPECT_EQ(host.TraceWith("\"flash_stop\"").size(), 1u);
  EXPECT_FALSE(group.beepBox()->isEnabled());
}

TEST_F(AssistPanelsTest, AnUnreadablePageDoesWhatTheReadFailureOptionsSay) {
  // Nothing is readable at this address, so every read comes up short.
  PageWatchGroup group(host, [] { return uint64_t{0x7000}; });
  group.Watch(kClient);
  std::atomic<int> options = kClientReadInform;
  group.SetReadFailureOptions([&] { return options.load(); });
  group.watchBox()->setChecked(true);
  ASSERT_TRUE(Eventually([&] { return !host.errors.empty(); }));
  EXPECT_EQ(host.errors[0], MessageCatalog::Text(424));
  EXPECT_FALSE(host.TraceWith("\"foreground\"").empty());  // the watched window first
  // Informing alone goes on watching.
  EXPECT_TRUE(group.watchBox()->isChecked());
  group.watchBox()->setChecked(false);

  host.errors.clear();
  options = kClientReadStop | kClientReadInform;
  group.watchBox()->setChecked(true);
  ASSERT_TRUE(Eventually([&] { return !group.watchBox()->isChecked(); }));
  EXPECT_EQ(group.chooseButton()->text(), "error");
  EXPECT_FALSE(group.beepBox()->isEnabled());
  EXPECT_EQ(host.errors, std::vector<std::string>{MessageCatalog::Text(424)});
  // Checked again, it watches anew (the ended watcher was joined) and stops again.
  options = kClientReadPause;
  group.watchBox()->setChecked(true);
  EXPECT_TRUE(group.watchBox()->isChecked());
  ASSERT_TRUE(Eventually([&] { return !group.watchBox()->isChecked(); }));
}

TEST_F(AssistPanelsTest, StartOnlyStartsTheClientAndBindsItsWindow) {
  AppModel model;
  model.SetClientPath("C:\\UO\\client.exe");
  StartLoginGroup group(host, model);
  EXPECT_EQ(group.pathEdit()->text(), "C:\\UO\\client.exe");
  group.startOnlyBox()->setChecked(true);
  host.mainWork = 0;
  QTest::mouseClick(group.startButton(), Qt::LeftButton);
  ASSERT_TRUE(Eventually([&] { return !group.startButton()->isChecked(); }));
  EXPECT_EQ(host.mainWork, 2000u);
  EXPECT_EQ(host.TraceWith("\"exec\"").size(), 1u);
  // The path field edits the model's path.
  QTest::keyClicks(group.pathEdit(), "x");
  EXPECT_EQ(model.ClientPath(), "C:\\UO\\client.exex");
}

TEST_F(AssistPanelsTest, ADoubleClickOnTheGroupOffersLoginOnlyForASuitedClient) {
  AppModel model;
  StartLoginGroup group(host, model);
  assist::ClientOptionStates states;
  group.SetClientOptions([&] { return states; });
  const struct {
    assist::ClientOptionStates states;
    bool enabled;
  } cases[] = {
      {{.transparency = true, .pathFinding = true}, true},
      {{.showNames = true, .transparency = true, .pathFinding = true}, false},
      {{.transparency = false, .pathFinding = true}, false},
      {{.transparency = true, .pathFinding = false}, false},
      {{.transparency = true, .pathFinding = true, .criminalActions = true}, false},
      {{.transparency = true, .pathFinding = true}, true},  // enabled again after a refusal
  };
  for (const auto& c : cases) {
    states = c.states;
    QTest::mouseDClick(&group, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(group.loginButton()->isEnabled(), c.enabled)
        << c.states.showNames << c.states.transparency << c.states.pathFinding
        << c.states.criminalActions;
  }
}

TEST_F(AssistPanelsTest, ServerListWindowReloadsTogglesAndSaves) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("kestrix-server-window-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  ServerListWindow window(host);
  window.pathEdit()->setText(QString::fromStdString(folder.string()));
  window.Reload();
  ASSERT_EQ(host.errors.size(), 1u);  // no login.cfg yet
  EXPECT_NE(host.errors[0].find("login.cfg"), std::string::npos);
  EXPECT_EQ(assist::WriteServerList(folder.string(), {{true, "a.example", "7775", "Main"}}), 0);
  window.Reload();
  ASSERT_EQ(window.grid()->rowCount(), 1);
  EXPECT_EQ(window.grid()->item(0, 0)->text(), "X");
  emit window.grid()->cellClicked(0, 0);
  window.Save();
  EXPECT_EQ(assist::ReadServerList(folder.string()).rows,
            (std::vector<assist::ServerLine>{{false, "a.example", "7775", "Main"}}));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kestrix::ui

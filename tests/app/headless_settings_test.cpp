// What a settings file changes in a run of kestrix-run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/message_catalog.h"
#include "cli/headless_session.h"
#include "cli/headless_settings.h"
#include "platform/sim/sim_desktop.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;

// Several keys land in options with other names: WivVer in postMethod, PauseNil in the empty line
// delay, and Delay of Auto_Move in the pick-up delay. The delays are compared as text, so "1s" has
// to come through as written and not as a number of milliseconds.
TEST(HeadlessSettingsTest, RunnerAndMouseOptionsComeFromTheSettings) {
  Settings settings =
      LoadSettings(TMyMemIniFile::FromText("[Kestrix]\nStopUnknownCommand=0\nOutputMessagesTo=1\n"
                                           "OutputMessagesToLogAlso=0\nMoveMouseBack=0\nWivVer=1\n"
                                           "ShowRemainingWait=1\n[Script]\nScriptDelayDef=1s\n"
                                           "PauseNil=20\nMouseClickDelay=33\nShowTimerVariable=0\n"
                                           "[Auto_Move]\nDelay=400\n[Client]\nNumber=300\n"),
                   nullptr);
  RunnerOptions options;
  MouseOptions mouse;
  ApplySettingsToRun(settings, options, mouse);
  EXPECT_FALSE(options.stopOnUnknownCommand);
  EXPECT_EQ(options.output, MessageOutput::Hint);
  EXPECT_FALSE(options.toLog);
  EXPECT_TRUE(options.showRemainingWait);
  EXPECT_FALSE(options.showTimerVar);
  EXPECT_EQ(options.postMethod, 1);
  EXPECT_EQ(options.clientVersion, 0);  // no list has item 300
  EXPECT_EQ(options.LineDelayText(), "1s");
  EXPECT_EQ(options.EmptyLineDelayText(), "20");
  EXPECT_EQ(options.mouseClicksDelay, 33);
  EXPECT_FALSE(mouse.moveMouseBack);
  EXPECT_EQ(mouse.PickUpDelayText(), "400");
}

// A number that names a language wins over the locale: 2 gives "ru" even under en_US. An unknown
// number such as 99 falls back to the locale, and "C" then ends in English.
TEST(HeadlessSettingsTest, LanguageCodes) {
  EXPECT_EQ(LanguageCodeFromSettings(2, "en_US.UTF-8"), "ru");
  EXPECT_EQ(LanguageCodeFromSettings(4, "ru_RU.UTF-8"), "en");
  EXPECT_EQ(LanguageCodeFromSettings(8, ""), "pt");
  EXPECT_EQ(LanguageCodeFromSettings(99, "ru_RU.UTF-8"), "ru");
  EXPECT_EQ(LanguageCodeFromSettings(99, "C"), "en");
  EXPECT_EQ(LanguageCodeFromSettings(0, "ru_RU.UTF-8"), "");  // left untouched
  EXPECT_EQ(LanguageCodeFromSettings(1, "C"), "");
}

// Runs a three-line script whose first line is an unknown command. Whether "after" is printed
// therefore depends both on the rule for unknown commands and on where messages go.
class HeadlessRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time from sharing, and deleting,
    // one script file.
    script_ = fs::temp_directory_path() /
              ("kestrix-headless-settings-" + std::to_string(getpid()) + ".txt");
    std::ofstream(script_, std::ios::binary) << "abc\r\nmsg after\r\nend_script\r\n";
    // The language is set through a static call and would outlast this test, so TearDown puts the
    // built-in one back.
    MessageCatalog::SetLanguageBase(kLanguageEnglish);
  }
  void TearDown() override {
    MessageCatalog::SetLanguageBase(kLanguageBuiltIn);
    fs::remove(script_);
  }

  // The options are taken by value, so the script path is set in a copy only. Each call gets a new
  // desktop, but out_ and err_ belong to the fixture: a second call in the same test would append
  // to the first one's text.
  int Run(const char* settingsText, CliOptions options) {
    options.scriptPath = script_.string();
    Settings settings = LoadSettings(TMyMemIniFile::FromText(settingsText), nullptr);
    RunnerServices services;
    sim::SimDesktop desktop{sim::Scenario{}};
    return RunHeadless(options, desktop, services, out_, err_, &settings);
  }

  fs::path script_;
  std::ostringstream out_, err_;
};

TEST_F(HeadlessRunTest, SettingsDecideUnknownCommandsAndWhereMessagesGo) {
  EXPECT_EQ(Run("[Kestrix]\nStopUnknownCommand=0\n[Script]\nScriptDelayDef=0\n", {}), kExitDone);
  EXPECT_EQ(out_.str(), "after\n");
}

// The settings ask for message target 2 and a delay of an hour, the command line for "none" and
// "0". StopUnknownCommand has no rival on the command line here, so the settings still decide it
// and the script runs to its end.
TEST_F(HeadlessRunTest, CommandLineWinsOverTheSettings) {
  CliOptions options;
  options.output = "none";
  options.outputGiven = true;
  options.lineDelay = "0";
  EXPECT_EQ(Run("[Kestrix]\nStopUnknownCommand=0\nOutputMessagesTo=2\n"
                "[Script]\nScriptDelayDef=1hour\n",
                options),
            kExitDone);
  EXPECT_EQ(out_.str(), "");
}

TEST_F(HeadlessRunTest, MessagesToNowhereFromTheSettings) {
  EXPECT_EQ(Run("[Kestrix]\nOutputMessagesTo=0\n[Script]\nScriptDelayDef=0\n", {}),
            kExitAllPaused);  // the unknown command pauses the script, as by default
  EXPECT_EQ(out_.str(), "");
}

}  // namespace
}  // namespace kestrix

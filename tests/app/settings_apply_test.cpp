// The settings' values taken into the runner and mouse options and back, as the main
// window does before a save.
#include <gtest/gtest.h>

#include "app/settings_apply.h"

namespace kestrix {
namespace {

Settings FromText(const std::string& text) {
  return LoadSettings(TMyMemIniFile::FromText(text), nullptr);
}

// Only the keys the options hold are compared.
void ExpectSameRunKeys(const Settings& a, const Settings& b) {
  // A key that the options take over needs a line here as well, or its loss on the way back would
  // go unnoticed. EXPECT rather than ASSERT lets one run report every key that differs.
  EXPECT_EQ(a.kestrix.stopUnknownCommand, b.kestrix.stopUnknownCommand);
  EXPECT_EQ(a.kestrix.showRemainingWait, b.kestrix.showRemainingWait);
  EXPECT_EQ(a.kestrix.outputMessagesTo, b.kestrix.outputMessagesTo);
  EXPECT_EQ(a.kestrix.outputMessagesToLogAlso, b.kestrix.outputMessagesToLogAlso);
  EXPECT_EQ(a.kestrix.showAllWindows, b.kestrix.showAllWindows);
  EXPECT_EQ(a.kestrix.wivVer, b.kestrix.wivVer);
  EXPECT_EQ(a.kestrix.moveMouseBack, b.kestrix.moveMouseBack);
  EXPECT_EQ(a.kestrix.moveMouseBeforeClick, b.kestrix.moveMouseBeforeClick);
  EXPECT_EQ(a.kestrix.useKleft217, b.kestrix.useKleft217);
  EXPECT_EQ(a.client.number, b.client.number);
  EXPECT_EQ(a.screenSaver.jpgQuality, b.screenSaver.jpgQuality);
  EXPECT_EQ(a.script.showScriptProcessing, b.script.showScriptProcessing);
  EXPECT_EQ(a.script.showTimerVariable, b.script.showTimerVariable);
  EXPECT_EQ(a.script.pauseSOnClientClose, b.script.pauseSOnClientClose);
  EXPECT_EQ(a.script.mouseClickDelay, b.script.mouseClickDelay);
  EXPECT_EQ(a.script.sendExDelayDef, b.script.sendExDelayDef);
  EXPECT_EQ(a.script.pauseNil, b.script.pauseNil);
  EXPECT_EQ(a.loggingErrors.clrinvalid, b.loggingErrors.clrinvalid);
  EXPECT_EQ(a.loggingErrors.fileOpError, b.loggingErrors.fileOpError);
  EXPECT_EQ(a.autoMove.delay, b.autoMove.delay);
  EXPECT_EQ(a.autoMove.delayAfterEnter, b.autoMove.delayAfterEnter);
}

TEST(SettingsApplyTest, OptionsGoBackIntoTheSettingsUnchanged) {
  // 7 stands beside 0, 1 and 2 to check that an unusual number in the file also survives the round
  // trip.
  for (const char* output : {"1", "2", "0", "7"}) {
    const Settings read = FromText(
        std::string("[Kestrix]\nStopUnknownCommand=0\nShowRemainingWait=1\nOutputMessagesTo=") +
        output +
        "\nOutputMessagesToLogAlso=0\nShowAllWindows=1\nWivVer=2\nMoveMouseBack=0\n"
        "MoveMouseBeforeClick=1\nUseKleft217=0\n[Client]\nNumber=4\n[Screen_saver]\n"
        "Jpg_quality=33\n[Script]\nShowScriptProcessing=0\nShowTimerVariable=0\n"
        "PauseSOnClientClose=1\nMouseClickDelay=5\nSendExDelayDef=7\nPauseNil=20\n"
        "[LoggingErrors]\nclrinvalid=0\nFileOpError=0\n[Auto_Move]\nDelay=500\n"
        "DelayAfterEnter=60\n");
    RunnerOptions options;
    MouseOptions mouse;
    ApplySettingsToRun(read, options, mouse);
    // Only the message target is given beforehand, as in a save over settings already read. The
    // other keys have to come out of the options: Jpg_quality=33, for instance, can reach this
    // object only through CollectRunSettings.
    Settings written = FromText("[Kestrix]\nOutputMessagesTo=" + std::string(output) + "\n");
    CollectRunSettings(options, mouse, written);
    // The comparisons sit in a shared helper, so without the trace a failure would not tell which
    // of the four rounds it came from.
    SCOPED_TRACE(output);
    ExpectSameRunKeys(read, written);
  }
}

// The counterpart of the round trip: here the options changed after the settings were read, so the
// 2 already stored must give way to 0.
TEST(SettingsApplyTest, MessagesSentNowhereAfterwardsAreWrittenAsNowhere) {
  RunnerOptions options;
  MouseOptions mouse;
  options.output = MessageOutput::Devnull;
  Settings settings = FromText("[Kestrix]\nOutputMessagesTo=2\n");
  CollectRunSettings(options, mouse, settings);
  EXPECT_EQ(settings.kestrix.outputMessagesTo, 0);
}

// 0 and 101 lie just outside the range of 1 to 100. They are ignored, not moved to the nearest
// limit: 101 leaves 75 and does not become 100. New options in each round keep one value from
// influencing the next.
TEST(SettingsApplyTest, AJpegQualityOutsideItsRangeKeepsTheOneInUse) {
  for (const char* quality : {"0", "101", "-5"}) {
    RunnerOptions options;
    MouseOptions mouse;
    ApplySettingsToRun(FromText(std::string("[Screen_saver]\nJpg_quality=") + quality + "\n"),
                       options, mouse);
    EXPECT_EQ(options.jpegQuality, 75) << quality;
  }
}

}  // namespace
}  // namespace kestrix

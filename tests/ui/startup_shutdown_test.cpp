// The command line, start-up and shutdown: files and scripts named on the command line,
// the settings written at exit, the About box once per version, and a shutdown that a
// runner waiting in a message box or in another interface step cannot hold up.
#include <QThread>
#include <QUrl>

#include "app/ui/command_line.h"
#include "app/ui/interface_call.h"
#include "base/cp1251.h"
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

// Checks how parameters become StartupOptions, then how a real main window acts on them while
// opening and closing. The parser tests need no window; most of the others call Open from UiTest,
// drive the window through its widgets, close it with FormClose or close, and compare what is
// left: runners, files on disk, recorded boxes and the log of settings calls. The hooks keep their
// state between two windows of one test, so a second Open shows what the first one stored. Runners
// work on threads of their own, so their progress is awaited with Eventually or SitsIn, which keep
// processing events.
TEST(CommandLineTest, OptionsAndTheirValues) {
  // Letters are accepted in either case, and the value follows its letter without a space. /s may
  // be repeated and keeps its order, /r collects into a set.
  StartupOptions o = ParseCommandLine({"/cC:\\UO\\client.exe", "/I/srv/k.ini", "/M", "/r5", "/R98",
                                       "/rX", "/r100", "/sa.txt", "/Sb.txt"});
  EXPECT_EQ(o.clientPath, "C:\\UO\\client.exe");
  EXPECT_EQ(o.settingsPath, "/srv/k.ini");
  EXPECT_TRUE(o.minimizedStart);
  EXPECT_TRUE(o.runAtStart.test(5));
  EXPECT_TRUE(o.runAtStart.test(98));
  EXPECT_EQ(o.runAtStart.count(), 2u) << "/rX and /r100 are ignored silently";
  EXPECT_EQ(o.filesToLoad, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_TRUE(o.errors.empty());
}

TEST(CommandLineTest, EachBadParameterIsReportedWithItsPosition) {
  // Positions count from 1 and include the good parameters: /m is number 1, so -x is reported as
  // 2.
  StartupOptions o = ParseCommandLine({"/m", "-x", "/q", "plain", "/"});
  // The messages are CP1251 while this source is UTF-8, so the expected text is converted before
  // comparing.
  const std::string head = Utf8ToCp1251("Ошибка в параметрах командной строки (");
  EXPECT_EQ(o.errors, (std::vector<std::string>{head + "2):\r-x", head + "3):\r/q",
                                                head + "4):\rplain", head + "5):\r/"}));
  EXPECT_TRUE(o.minimizedStart) << "parsing goes on";
}

// Logs the order of the settings calls instead of writing a file. The one value it keeps is
// storedFl, which WriteAboutShownVersion sets and the next window's LoadSettings hands back, as a
// real settings file would between two runs.
class RecordingSettings : public SettingsHooks {
 public:
  void LoadSettings(TfmMain& w) override {
    calls.push_back("load");
    w.setAboutShownVersion(storedFl);
  }
  void WriteRecentFiles(TfmMain&) override { calls.push_back("recent"); }
  void WriteScriptList(TfmMain&) override { calls.push_back("scripts"); }
  void WriteLanguage(TfmMain&) override { calls.push_back("language"); }
  void WriteAboutShownVersion(TfmMain&, int v) override {
    calls.push_back("fl");
    storedFl = v;
  }
  void CloseFile(TfmMain&) override { calls.push_back("close"); }
  void SaveSettings(TfmMain&) override { calls.push_back("save_all"); }
  std::vector<std::string> calls;
  int storedFl = 0;
};

class AboutCounter : public FeatureHooks {
 public:
  void ShowAbout(TfmMain&) override { ++shown; }
  int shown = 0;
};

// Members of a derived fixture are destroyed before those of UiTest, which owns the window. The
// reset in TearDown comes before both, and that order keeps the hooks alive while the window can
// still call them.
class StartupShutdownTest : public UiTest {
 protected:
  // The window, closed in TearDown, may call them until then.
  RecordingSettings settings;
  AboutCounter about;
};

TEST_F(StartupShutdownTest, BadParametersShowOneErrorBoxEach) {
  Open({"-x", "/q"});
  // Answer records each box and replies OK at once, so both are already here when Open returns.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Kestrix Error Message");
  EXPECT_NE(boxes[0].text.find("1):\r-x"), std::string::npos);
  EXPECT_NE(boxes[1].text.find("2):\r/q"), std::string::npos);
  EXPECT_TRUE(window->settingsLoaded()) << "the program starts normally";
}

TEST_F(StartupShutdownTest, FilesOfTheCommandLineFillTabsInOrder) {
  for (const char* name : {"a", "b", "c"}) {
    WriteBytes(Folder() + "Scripts/" + name + ".txt", std::string("say ") + name + "\r\n");
  }
  // The scripts are given relative to the program folder and with backslashes; the runner keeps
  // the name with this system's separator.
  Open({"/sScripts\\a.txt", "/sScripts\\b.txt", "/sScripts\\c.txt", "/i" + Folder() + "my.ini"});
  EXPECT_EQ(window->StepTabCaptions(), (std::vector<std::string>{"0", "1", "2"}));
  for (int slot : {0, 1, 2}) {
    const std::string name(1, static_cast<char>('a' + slot));
    EXPECT_EQ(Runner(slot).FileName(), Native("Scripts/" + name + ".txt"));
    EXPECT_EQ(*Runner(slot).LinesSnapshot(), std::vector<std::string>{"say " + name});
  }
  EXPECT_EQ(window->settingsPath(), Folder() + "my.ini");
  EXPECT_TRUE(window->recentFiles().empty()) << "files loaded at start-up are not recent";
}

TEST_F(StartupShutdownTest, RunAtStartStartsTheShownTabAndOthersInTheBackground) {
  WriteBytes(Folder() + "Scripts/loop.txt", "set #n #n + 1\r\n");
  // The same file may fill two tabs. The checks below need a script that is still running when
  // they look, so it must not be one that ends by itself.
  Open({"/sScripts\\loop.txt", "/sScripts\\loop.txt", "/r1", "/r0", "/r7"});
  // Tab 1 is shown after the loading; tab 0 runs the text it was left with.
  EXPECT_EQ(window->SelectedNumber(), 1);
  EXPECT_TRUE(Start()->isChecked());
  EXPECT_TRUE(Runner(0).Running());
  EXPECT_TRUE(Runner(1).Running());
  EXPECT_EQ(window->runners().At(7), nullptr) << "no tab 7: nothing to start";
}

TEST_F(StartupShutdownTest, ShutdownWritesTheListsAndFlEvenWithoutSaveOnExit) {
  Open({}, &settings);
  window->FormClose();
  // "load" comes from Open, the rest from FormClose. There is no "save_all", because saveOnExit
  // was not set.
  EXPECT_EQ(settings.calls,
            (std::vector<std::string>{"load", "recent", "scripts", "language", "fl", "close"}));
}

TEST_F(StartupShutdownTest, SaveOnExitSavesEverythingAndExitWithoutSavingWritesNothing) {
  Open({}, &settings);
  window->options().saveOnExit = true;
  window->FormClose();
  // The full save comes last, after the file is closed, and takes the place of the separate script
  // list and language writes.
  EXPECT_EQ(settings.calls,
            (std::vector<std::string>{"load", "recent", "fl", "close", "save_all"}));
  settings.calls.clear();
  // Open builds the new window before the closed one is destroyed. The final log holds a single
  // "load", so destroying a closed window must not write anything either.
  Open({}, &settings);
  window->FormClose(true);
  EXPECT_EQ(settings.calls, std::vector<std::string>{"load"});
}

TEST_F(StartupShutdownTest, TheAboutBoxIsShownOncePerVersion) {
  Open({}, &settings, &about);
  // Called by hand, since the fixture's Open does not do it.
  window->AfterCreate();
  EXPECT_EQ(about.shown, 1);
  window->FormClose();
  // The first window started from 0, which differs from the current version. Closing stores the
  // current one, so the next load finds them equal.
  EXPECT_EQ(settings.storedFl, TfmMain::kVersionNumber);
  Open({}, &settings, &about);
  window->AfterCreate();
  EXPECT_EQ(about.shown, 1) << "not again once Fl was written";
}

TEST_F(StartupShutdownTest, SaveScriptsOnExitSavesModifiedScripts) {
  Open();
  window->options().saveScriptsOnExit = true;
  // Typed with key events so that the editor itself marks the script as modified.
  QTest::keyClicks(Editor(), "set #a 1");
  window->AddTab(std::nullopt);
  QTest::keyClicks(Editor(), "set #b 2");
  window->FormClose();
  // Scripts that never had a name are saved under their tab number, tab 0 too although tab 1 is
  // shown. The last line gets a line break that was not typed.
  EXPECT_EQ(ReadBytes(Folder() + "Scripts/autosaved_0.txt"), "set #a 1\r\n");
  EXPECT_EQ(ReadBytes(Folder() + "Scripts/autosaved_1.txt"), "set #b 2\r\n");
}

// A script that cannot be written at exit is offered Save As, or Cancel, which keeps the
// window open with the edit; Save As that is itself cancelled asks again.
TEST_F(StartupShutdownTest, AScriptThatCannotBeWrittenAtExitOffersSaveAsOrStaying) {
  // A plain file in the place of a folder makes a path below it fail with not_a_directory,
  // whatever rights the user running the tests has.
  WriteBytes(Folder() + "Scripts/blocker", "a file where a folder should be");
  Open();
  window->options().saveScriptsOnExit = true;
  QTest::keyClicks(Editor(), "set #a 1");
  files.push_back(Utf8ToCp1251(Folder()) + "Scripts/blocker/a.txt");
  // Takes the queued name and fails to write it. The script keeps that name, so the save at exit
  // fails in the same way.
  window->btSaveClick();
  ASSERT_EQ(boxes.size(), 1u) << "the failed save";
  boxes.clear();

  // The first box is answered Save; the file queue is empty, so the dialog counts as cancelled and
  // the box comes again. The second answer, Cancel, stops the closing, which makes two boxes.
  answers = {QMessageBox::Save, QMessageBox::Cancel};  // Save As, its dialog cancelled, Cancel
  window->close();
  EXPECT_FALSE(window->Closed());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->editor().Lines(), std::vector<std::string>{"set #a 1"});
  EXPECT_TRUE(window->editor().Modified());
  ASSERT_EQ(boxes.size(), 2u);
  for (const BoxRequest& box : boxes) {
    EXPECT_TRUE(box.saveAsOrCancel);
    EXPECT_NE(box.text.find(std::make_error_code(std::errc::not_a_directory).message()),
              std::string::npos)
        << box.text;
  }
  // A refused exit must not leave the shutdown half done: the runner has to start and stop as
  // before.
  window->editor().SetLines({"set #n #n + 1"});
  Start()->click();
  EXPECT_TRUE(Runner(0).Running()) << "the window still runs scripts";
  Start()->click();
  // Stopping takes effect on the runner's own thread, so wait for it before changing the text.
  ASSERT_TRUE(SitsIn(0, SuspendPoint::Idle));

  answers = {QMessageBox::Save};
  files.push_back(Utf8ToCp1251(Folder()) + "Scripts/rescued.txt");
  window->editor().SetLines({"set #a 2"});
  // Gives the exit an edit to save; the text was set by the test, not typed.
  window->editor().SetModified(true);
  window->close();
  EXPECT_TRUE(window->Closed());
  EXPECT_EQ(ReadBytes(Folder() + "Scripts/rescued.txt"), "set #a 2\r\n");
}

TEST_F(StartupShutdownTest, ShutdownEndsARunnerWaitingInAMessageBox) {
  // Makes Answer return no answer for script messages, so that the window shows a real box for the
  // runner to wait in.
  leaveScriptBoxesOpen = true;
  Open();
  window->editor().SetLines({"msg hello", "end_script"});
  Start()->click();
  QMessageBox* box = nullptr;
  ASSERT_TRUE(Eventually([&] {
    box = window->findChild<QMessageBox*>("scriptMessageBox");
    return box && box->isVisible();
  }));
  EXPECT_EQ(box->text(), "hello");
  // Waiting in a box is not one of the suspension points, so SitsIn could not detect it; the
  // visible box is the sign.
  EXPECT_EQ(Runner(0).suspension().Where(), SuspendPoint::None) << "the runner waits in the box";
  // Nobody answers the box, so this returns only if closing releases the runner.
  window->FormClose();
  EXPECT_EQ(window->runners().At(0), nullptr);
  EXPECT_TRUE(
      Eventually([&] { return window->findChild<QMessageBox*>("scriptMessageBox") == nullptr; }));
}

TEST_F(StartupShutdownTest, StoppingAScriptClosesItsMessageBox) {
  leaveScriptBoxesOpen = true;
  Open();
  window->editor().SetLines({"msg hello", "set #after 1"});
  Start()->click();
  ASSERT_TRUE(Eventually([&] { return window->findChild<QMessageBox*>("scriptMessageBox"); }));
  // A second click on Start stops the script. The runner can become idle only after it has left
  // the box.
  Start()->click();
  ASSERT_TRUE(SitsIn(0, SuspendPoint::Idle));
  EXPECT_TRUE(
      Eventually([&] { return window->findChild<QMessageBox*>("scriptMessageBox") == nullptr; }));
}

TEST_F(StartupShutdownTest, ShutdownServesRunnersThatWaitInSteps) {
  Open();
  // Several runners that ask for a step on every line while the window closes.
  for (int i = 0; i < 3; ++i) {
    window->AddTab(std::nullopt);
    window->editor().SetLines({"set #n #n + 1"});
    // Open set the pause for the first tab; the added ones need it too, or they would ask for
    // steps less often.
    Find<QLineEdit>("edPause")->setText("0");
  }
  window->HotKeyStartAllScript();
  ASSERT_TRUE(Eventually([&] { return Runner(3).Running(); }));
  // The closing thread must go on serving steps while it waits for the runners. If it merely
  // waited, a runner waiting for its step and the window waiting for that runner would block each
  // other.
  window->FormClose();
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(window->runners().At(slot), nullptr);
}

TEST(InterfaceCallTest, AStepFromAnotherThreadRunsOnTheInterfaceThreadAndIsWaitedFor) {
  EnsureApplication();
  QObject context;
  QThread* interfaceThread = QThread::currentThread();
  std::atomic<bool> ranThere{false}, returned{false};
  int value = 0;
  std::thread runner([&] {
    RunOnInterfaceThread(&context, [&] {
      ranThere = QThread::currentThread() == interfaceThread;
      value = 42;
    });
    EXPECT_EQ(value, 42) << "the caller waits for the step";
    returned = true;
  });
  // Processing events here lets the step run. Joining first would block the interface thread, and
  // the runner would wait for its step forever.
  EXPECT_TRUE(Eventually([&] { return returned.load(); }));
  runner.join();
  EXPECT_TRUE(ranThere);
  bool direct = false;
  // Queueing the step and waiting for it on this same thread would never end, hence the direct
  // call.
  RunOnInterfaceThread(&context, [&] { direct = true; });
  EXPECT_TRUE(direct) << "on the interface thread the step runs at once";
}

}  // namespace
}  // namespace kestrix::ui::testing

namespace kestrix::ui::testing {
namespace {

class ClientPathTest : public UiTest {};

TEST_F(ClientPathTest, TheClientPathComesFromTheCommandLineElseFromTheInstallersRecord) {
  // Written before Open, so that the record is there when the window looks for the path.
  desktop.RegistryWrite(platform::RegistryRoot::LocalMachine,
                        "Software\\Origin Worlds Online\\Ultima Online\\1.0", "ExePath",
                        "C:\\UO\\client.exe");
  Open();
  EXPECT_EQ(window->clientPath(), "C:\\UO\\client.exe");
  EXPECT_EQ(window->windowTitle(), TfmMain::kWindowHint);
  // The registry record is still in place, so this shows that the command line wins over it.
  Open({"/cD:\\Other\\uo.exe"});
  EXPECT_EQ(window->clientPath(), "D:\\Other\\uo.exe");
}

TEST_F(ClientPathTest, ADroppedFileLoadsIntoTheSelectedTab) {
  WriteBytes(Folder() + "Scripts/dropped.txt", "say dropped\r\n");
  Open();
  EXPECT_TRUE(window->FilesDropped(
      {QUrl::fromLocalFile(QString::fromStdString(Folder() + "Scripts/dropped.txt")),
       QUrl::fromLocalFile("/nonexistent/second.txt")}));
  EXPECT_EQ(window->editor().Lines(), std::vector<std::string>{"say dropped"});
  // Dropped with its full path, but kept relative to the program folder.
  EXPECT_EQ(Runner(0).FileName(), Native("Scripts/dropped.txt"));
  EXPECT_TRUE(boxes.empty()) << "the second file is not touched";
}

}  // namespace
}  // namespace kestrix::ui::testing

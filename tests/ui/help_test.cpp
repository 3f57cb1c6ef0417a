// The help menu: the manual covers every command and reserved word, the help window
// shows it and finds in it, the About box opens once per version.
#include <QAction>
#include <QRegularExpression>
#include <set>

#include "app/ui/settings_hooks.h"
#include "app/ui/text_convert.h"
#include "base/message_catalog.h"
#include "engine/command_table.h"
#include "ui_fixture.h"
#include "values/reserved_words.h"

namespace kestrix::ui::testing {
namespace {

std::string Manual() {
  return ReadBytes(std::string(KESTRIX_SOURCE_DIR) + "/docs/manual.md");
}

// Every name of the program's tables is documented, and every name a table row of the
// manual documents is one of the program's.
TEST(ManualTest, NamesEveryCommandAndReservedWordAndNoOthers) {
  const std::string manual = Manual();
  ASSERT_FALSE(manual.empty());
  std::set<std::string> known;
  for (std::string_view word : kCommandWords) {
    if (word.empty()) continue;
    known.emplace(word);
    EXPECT_NE(manual.find("`" + std::string(word) + "`"), std::string::npos) << word;
  }
  for (std::string_view word : kReservedWords) {
    if (word.empty()) continue;
    known.emplace(word);
    EXPECT_NE(manual.find("`" + std::string(word) + "`"), std::string::npos) << word;
  }
  const QRegularExpression row("^\\| `([a-z_0-9:]+)` \\|", QRegularExpression::MultilineOption);
  int rows = 0;
  for (auto match = row.globalMatch(QString::fromStdString(manual)); match.hasNext(); ++rows) {
    const std::string name = match.next().captured(1).toStdString();
    EXPECT_TRUE(known.count(name)) << "the manual documents " << name << ", which is no name";
  }
  EXPECT_GT(rows, static_cast<int>(known.size()) / 2);
}

class HelpTest : public UiTest {};

TEST_F(HelpTest, TheHelpWindowShowsTheManualAndFindsWordAfterWord) {
  Open();
  window->findChild<QAction*>("miScriptHelp")->trigger();
  HelpWindow* help = window->help().helpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->windowTitle(), "Справка, История развития программы");
  const QString text = help->view()->toPlainText();
  EXPECT_TRUE(text.contains("Kestrix user manual"));
  EXPECT_TRUE(text.contains("Change history"));

  auto* find = help->findChild<QLineEdit*>("eFindText");
  find->setText("end_while");
  QTest::keyClick(find, Qt::Key_Return);
  const int first = help->view()->textCursor().selectionStart();
  EXPECT_EQ(help->view()->textCursor().selectedText(), "end_while");
  help->findChild<QPushButton*>("bFindNext")->click();
  EXPECT_EQ(help->view()->textCursor().selectedText(), "end_while");
  EXPECT_GT(help->view()->textCursor().selectionStart(), first);
  help->findChild<QRadioButton*>("rbFindUp")->setChecked(true);
  help->findChild<QPushButton*>("bFindNext")->click();
  EXPECT_EQ(help->view()->textCursor().selectionStart(), first);

  find->setText("END_WHILE");
  help->findChild<QCheckBox*>("cbCaseSens")->setChecked(true);
  help->findChild<QPushButton*>("bFindNext")->click();
  EXPECT_FALSE(help->view()->textCursor().hasSelection()) << "absent in this case";

  window->findChild<QAction*>("miScriptHelp")->trigger();
  EXPECT_FALSE(help->isVisible());
}

// Shown at the first start of a version, and "Fl" written only then.
TEST_F(HelpTest, TheAboutBoxOpensOncePerVersion) {
  IniSettingsHooks hooks([](const std::string&) {});
  WriteBytes(Folder() + "kestrix.ini", "[Kestrix]\r\nFl=100\r\n");
  Open({}, &hooks);
  window->AfterCreate();
  AboutBox* about = window->help().aboutBox();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible());
  EXPECT_EQ(about->windowTitle(), FromCp1251(MessageCatalog::Text(437)));
  EXPECT_EQ(about->size(), QSize(AboutBox::kClientWidth, AboutBox::kClientHeight));
  EXPECT_TRUE(about->findChild<QLabel*>("lVersion")->text().startsWith("Kestrix Version 2.36"));
  EXPECT_EQ(window->aboutShownVersion(), TfmMain::kVersionNumber);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(about, &escape);
  EXPECT_FALSE(about->isVisible());
  window->findChild<QAction*>("miAbout")->trigger();
  EXPECT_TRUE(about->isVisible());

  window->FormClose();
  window.reset();
  IniSettingsHooks again([](const std::string&) {});
  Open({}, &again);
  window->AfterCreate();
  EXPECT_EQ(window->help().aboutBox(), nullptr) << "not again once Fl was written";
}

TEST_F(HelpTest, APageThatCannotBeOpenedSaysSo) {
  Open();
  std::vector<std::string> shown;
  HelpController help(
      window.get(), [](const QUrl&) { return false; },
      [&](const std::string& caption, const std::string&) { shown.push_back(caption); });
  help.OpenProjectPage();
  EXPECT_EQ(shown, std::vector<std::string>{"Error launch link"});
}

}  // namespace
}  // namespace kestrix::ui::testing

// The script editor in the main window: formatting, the keys, the command menu, the hints,
// find and replace and the font, under the offscreen platform.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "app/ui/editor/script_code_editor.h"
#include "app/ui/tab_name_hint.h"
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

class ScriptEditorTest : public UiTest {
 protected:
  ScriptCodeEditor& Editor() { return window->codeEditor(); }
  std::vector<std::string> Lines() { return Editor().Lines(); }

  // The template leaf of the command menu with this caption, at any depth.
  QAction* Template(QMenu* menu, const QString& caption) {
    for (QAction* action : menu->actions()) {
      if (action->menu()) {
        if (QAction* inner = Template(action->menu(), caption)) return inner;
      } else if (action->text() == caption) {
        return action;
      }
    }
    return nullptr;
  }

  void SelectLines(int first, int last) {
    QTextCursor cursor(Editor().edit().document()->findBlockByNumber(first));
    cursor.setPosition(Editor().edit().document()->findBlockByNumber(last).position() + 1,
                       QTextCursor::KeepAnchor);
    Editor().edit().setTextCursor(cursor);
  }

  std::vector<QString> messages;
  void SetUpEditor(std::vector<std::string> lines) {
    Open();
    Editor().onMessage = [this](const QString& text) { messages.push_back(text); };
    Editor().SetLines(std::move(lines));
  }
};

TEST_F(ScriptEditorTest, FormatIndentsTheWholeScriptOrTheSelectedLines) {
  SetUpEditor({"if a = 1", "left 10 10", "else", "right 10 10", "end_if"});
  Editor().SetTabSize(4);
  Editor().Format();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"if a = 1", "    left 10 10", "else",
                                               "    right 10 10", "end_if"}));
  EXPECT_TRUE(messages.empty());

  Editor().SetLines({"x", "  end_if", "a", "if b", "c"});
  SelectLines(1, 4);
  Editor().Format();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"x", "end_if", "a", "if b", "  c"}));
  EXPECT_TRUE(messages.empty()) << "the indent was 2, not 0";

  Editor().SetLines({"left", "end_if"});
  Editor().Format();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            QString::fromUtf8("Подозрительный отступ в строке 1.\rГде-то лишний \"end\"."));

  Editor().SetLines({"  a", " ", "\tb"});
  Editor().RemoveFormatting();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a", " ", "b"}));
}

TEST_F(ScriptEditorTest, NothingChangesTheTextWhileTheEditorIsReadOnly) {
  SetUpEditor({"  if a", "b"});
  Editor().SetEditable(false, true);
  Editor().Format();
  Editor().RemoveFormatting();
  Editor().InsertTemplate("right");
  QTest::keyClick(&Editor().edit(), Qt::Key_Tab);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"  if a", "b"}));
}

TEST_F(ScriptEditorTest, KeysIndentBreakLinesAndOpenTheDialogs) {
  SetUpEditor({"ab"});
  Editor().SetTabSize(4);
  CodeEdit& edit = Editor().edit();
  Editor().SetCaret(1, 0);
  QTest::keyClick(&edit, Qt::Key_Tab);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a   b"})) << "blanks to the next tab stop";
  Editor().SetLines({"  \tleft 1 1"});
  Editor().SetCaret(11, 0);
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"  \tleft 1 1", "  \t"}));
  EXPECT_EQ(Find<QLabel>("pPos")->text(), "1");

  QTest::keyClick(&edit, Qt::Key_H, Qt::ControlModifier);
  EXPECT_TRUE(Editor().replaceDialog().isVisible());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"  \tleft 1 1", "  \t"}))
      << "Ctrl+H deletes nothing";
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"  \tleft 1 1", "  "})) << "a real Backspace does";
  QTest::keyClick(&edit, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(Editor().findDialog().isVisible());
}

TEST_F(ScriptEditorTest, TheMainMenuKeepsCtrlAAndCtrlB) {
  SetUpEditor({"abc"});
  int triggered = 0;
  for (const char* name : {"miCtrlA", "miCtrlB"}) {
    auto* action = window->findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name;
    QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
  }
  QApplication::setActiveWindow(window.get());
  Editor().edit().setFocus();
  QTest::keyClick(&Editor().edit(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&Editor().edit(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(triggered, 2);
  EXPECT_FALSE(Editor().edit().textCursor().hasSelection());
}

TEST_F(ScriptEditorTest, TheCommandMenuInsertsItsTemplates) {
  SetUpEditor({"a"});
  struct Case {
    const char* caption;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"right", "right"}, {"wait <число>", "wait "}, {"Random (<number>)", "random ()"}};
  for (const Case& c : cases) {
    Editor().SetLines({""});
    QAction* item = Template(&Editor().commandMenu(), QString::fromUtf8(c.caption));
    ASSERT_NE(item, nullptr) << c.caption;
    item->trigger();
    EXPECT_EQ(Lines(), std::vector<std::string>{c.line}) << c.caption;
  }
  EXPECT_NE(Editor().commandMenu().findChild<QAction*>("miUndo"), nullptr);
}

TEST_F(ScriptEditorTest, TheLoadedPluginsAreListedWithTheirFunctions) {
  SetUpEditor({""});
  Editor().loadedPlugins = [] {
    // registered from the last declared to the first
    return std::vector<plugins::PluginInfo>{{"tools.dll", "tools", {"Bye", "Hello"}},
                                            {"more.dll", "more", {"Go"}},
                                            {"tools.x.dll", "tools", {"Extra"}}};
  };
  auto* plugins = Editor().commandMenu().findChild<QMenu*>("miPlugins");
  ASSERT_NE(plugins, nullptr);
  QMetaObject::invokeMethod(plugins, "aboutToShow");
  QAction* hello = Template(plugins, "Hello ()");
  ASSERT_NE(hello, nullptr);
  auto* submenu = qobject_cast<QMenu*>(hello->parent());
  ASSERT_NE(submenu, nullptr);
  EXPECT_EQ(submenu->title(), "tools");
  QStringList tops, items;
  for (QAction* action : plugins->actions()) tops << action->text();
  for (QAction* action : submenu->actions()) items << action->text();
  EXPECT_EQ(tops, (QStringList{"more", "tools"})) << "the later one on top, one a name";
  EXPECT_EQ(items, (QStringList{"Extra ()", "Hello ()", "Bye ()"}));
  hello->trigger();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"tools.Hello ()"}));
}

TEST_F(ScriptEditorTest, AHintShowsTheTemplateOfTheCommandJustTyped) {
  SetUpEditor({""});
  Editor().SetCommandHints(true);
  QLabel* hint = window->tabHint().window();
  QTest::keyClicks(&Editor().edit(), "left");
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->text(), "left <x> <y> [abs | handle] [~^rlm]");
  window->tabHint().Close();
  Editor().SetLines({""});
  QTest::keyClicks(&Editor().edit(), "right");
  EXPECT_FALSE(hint->isVisible());
  Editor().SetLines({"set "});
  Editor().SetCaret(4, 0);
  QTest::keyClicks(&Editor().edit(), "%%");
  EXPECT_EQ(hint->text(), QString::fromUtf8("set <имя> <знач.>  [<зн.оп.> <знач.>]"))
      << "the word before the caret";
  window->tabHint().Close();
  Editor().SetCommandHints(false);
  QTest::keyClicks(&Editor().edit(), " left");
  EXPECT_FALSE(hint->isVisible());
}

TEST_F(ScriptEditorTest, ReplaceAllPassesOnceOverTheText) {
  SetUpEditor({"ab a", "xab"});
  Editor().SetCaret(4, 1);
  EXPECT_EQ(FindAndReplace(Editor(), {"a", "ab", false, true, FindAction::ReplaceAll}),
            FindOutcome::Refused);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ab a", "xab"}));
  EXPECT_EQ(FindAndReplace(Editor(), {"AB", "a", false, true, FindAction::ReplaceAll}),
            FindOutcome::Replaced);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"a a", "xa"})) << "those before the caret too";
  EXPECT_EQ(FindAndReplace(Editor(), {"q", "", false, true, FindAction::ReplaceAll}),
            FindOutcome::NotFound);
  Editor().edit().undo();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ab a", "xab"})) << "one undoable step";
}

TEST_F(ScriptEditorTest, FindWrapsRoundInBothDirections) {
  SetUpEditor({"one two", "one"});
  auto find = [&](bool down, FindAction action = FindAction::FindNext, QString replace = {}) {
    FindAndReplace(Editor(), {"one", replace, true, down, action});
    return std::pair{Editor().SelectionStart(), Editor().SelectionEnd()};
  };
  Editor().SetCaret(0, 0);
  EXPECT_EQ(find(false), std::pair(8, 11)) << "up from the start wraps to the last";
  EXPECT_EQ(find(false), std::pair(0, 3));
  EXPECT_EQ(find(true), std::pair(8, 11));
  EXPECT_EQ(find(true), std::pair(0, 3)) << "down past the end wraps to the first";
  EXPECT_EQ(find(true, FindAction::Replace, "1"), std::pair(0, 1)) << "the selected one";
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1 two", "one"}));
  EXPECT_EQ(FindAndReplace(Editor(), {"ONE", "", true, true, FindAction::FindNext}),
            FindOutcome::NotFound);
  EXPECT_EQ(Editor().SelectionStart(), Editor().SelectionEnd());
}

TEST_F(ScriptEditorTest, TheDialogsHandTheirFieldsToTheSearch) {
  SetUpEditor({"Alpha alpha"});
  FindReplaceDialog& dialog = Editor().replaceDialog();
  dialog.findChild<QLineEdit*>("findText")->setText("alpha");
  dialog.findChild<QLineEdit*>("replaceText")->setText("b");
  dialog.findChild<QPushButton*>("replaceAll")->click();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"b b"}));
  dialog.findChild<QCheckBox*>("matchCase")->setChecked(true);
  EXPECT_TRUE(dialog.Request(FindAction::FindNext).matchCase);
  EXPECT_TRUE(dialog.Request(FindAction::FindNext).down);
}

TEST_F(ScriptEditorTest, TheFontDialogAppliesAtOnce) {
  SetUpEditor({"a"});
  QFont chosen("Courier New");
  chosen.setPointSize(17);
  bool appliedWhileOpen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->setCurrentFont(chosen);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply)->click();
    appliedWhileOpen = Editor().edit().font().pointSize() == 17;
    dialog->reject();
  });
  Editor().ChooseFont();
  EXPECT_TRUE(appliedWhileOpen);
  EXPECT_EQ(Editor().edit().font().pointSize(), 17) << "Apply keeps the font after Cancel";
}

TEST_F(ScriptEditorTest, TheGutterNumbersFromZeroAndCanBeHidden) {
  SetUpEditor(std::vector<std::string>(150, "x"));
  CodeEdit& edit = Editor().edit();
  const int wide = edit.GutterWidth();
  Editor().SetLines(std::vector<std::string>(20, "x"));
  const int twoDigits = edit.GutterWidth();
  EXPECT_LT(twoDigits, wide) << "line 149 needs three digits, line 19 two";
  Editor().SetLines(std::vector<std::string>(2, "x"));
  EXPECT_EQ(edit.GutterWidth(), twoDigits) << "at least two digits";
  EXPECT_EQ(edit.viewport()->x(), edit.frameWidth() + twoDigits);
  Editor().SetGutterVisible(false);
  EXPECT_EQ(edit.GutterWidth(), 0);
  EXPECT_EQ(edit.viewport()->x(), edit.frameWidth());
}

// The colours reach the screen: navy for comments and values, green for the preprocessor,
// and the picture is kept in the build folder.
TEST_F(ScriptEditorTest, ScreenshotOfAHighlightedScript) {
  SetUpEditor({"// count the hits", "set #i 0", "while #i < 10", "    left 100 200",
               "    set #i #i + 1", "end_while", "(* a note", "   over two lines", "*)",
               "msg $text 'done'", "{$define debug}"});
  window->resize(420, 480);
  Editor().widget()->repaint();
  const QImage shot = Editor().widget()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  auto holds = [&](QRgb colour) {
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        if ((shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(holds(qRgb(0, 0, 128))) << "comments, numbers and variables in navy";
  EXPECT_TRUE(holds(qRgb(0, 128, 0))) << "the preprocessor comment in green";
  EXPECT_TRUE(shot.save(QString(KESTRIX_UI_OUTPUT_DIR) + "/script-editor.png"));
}

}  // namespace
}  // namespace kestrix::ui::testing

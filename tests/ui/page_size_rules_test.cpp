// The size rules by page, on a window with a script page and another page.
#include <QLabel>
#include <QMainWindow>
#include <QTabWidget>

#include "app/ui/shell/page_size_rules.h"
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

class PageSizeRulesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    pages = new QTabWidget(&window);
    script = new QLabel("script", pages);
    general = new QLabel("general", pages);
    pages->addTab(script, "Скрипт");
    pages->addTab(general, "Общее");
    window.setCentralWidget(pages);
    rules = new PageSizeRules(window, *pages, script);
    window.resize(600, 500);
    window.show();
    QCoreApplication::processEvents();
  }
  QMainWindow window;
  QTabWidget* pages = nullptr;
  QWidget* script = nullptr;
  QWidget* general = nullptr;
  PageSizeRules* rules = nullptr;
};

TEST_F(PageSizeRulesTest, OtherPagesAreCompactAndTheScriptPageGetsItsSizeBack) {
  pages->setCurrentWidget(general);
  EXPECT_FALSE(rules->OnScriptPage());
  EXPECT_EQ(window.size(), PageSizeRules::kWindowMinimum);
  EXPECT_EQ(window.maximumSize(), PageSizeRules::kWindowMinimum) << "not resizable";
  EXPECT_EQ(pages->maximumSize(), PageSizeRules::kPagesMinimum);
  window.resize(900, 900);
  EXPECT_EQ(window.size(), PageSizeRules::kWindowMinimum);
  pages->setCurrentWidget(script);
  EXPECT_TRUE(rules->OnScriptPage());
  EXPECT_EQ(window.size(), QSize(600, 500));
  window.resize(700, 450);
  EXPECT_EQ(rules->ScriptPageSize(), QSize(700, 450));
}

TEST_F(PageSizeRulesTest, AMaximizedScriptPageIsRestoredElsewhereAndMaximizedAgain) {
  window.showMaximized();
  ASSERT_TRUE(Eventually([&] { return window.isMaximized(); }));
  EXPECT_TRUE(rules->ScriptPageMaximized());
  pages->setCurrentWidget(general);
  EXPECT_FALSE(window.isMaximized());
  EXPECT_TRUE(rules->ScriptPageMaximized()) << "the flag keeps its value";
  EXPECT_EQ(window.size(), PageSizeRules::kWindowMinimum);
  pages->setCurrentWidget(script);
  EXPECT_TRUE(window.isMaximized());
  window.showNormal();
  ASSERT_TRUE(Eventually([&] { return !window.isMaximized(); }));
  EXPECT_FALSE(rules->ScriptPageMaximized());
  EXPECT_EQ(window.size(), QSize(600, 500));
}

}  // namespace
}  // namespace kestrix::ui::testing

// The prompt dialog as a runner's thread asks for it through the window's host.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <future>

#include "base/cp1251.h"
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

// Each test opens the window, creates runner 5 and lets a second thread wait in RunPrompt while
// the test's own thread, which owns the widgets, finds the dialog by its object name and answers
// it. The answer comes back through the future. Result polls that future inside Eventually before
// it calls get, because a blocking get on this thread would hold up the very dialog being waited
// for.
class PromptDialogTest : public UiTest {
 protected:
  // Asks from another thread, as a runner does; the future holds the answer.
  std::future<PromptAnswer> Ask(TScanThread& runner, const std::string& text,
                                const std::string& target) {
    PromptRequest request;
    request.caption = "Kestrix Prompt  (5: )";
    request.model = BuildPromptModel(text, target);
    // The request is copied since Ask returns before the thread is done; the runner is only
    // referenced and must outlive the future.
    return std::async(std::launch::async, [this, &runner, request] {
      return window->host().RunPrompt(runner, request);
    });
  }
  QDialog* OpenDialog() {
    QDialog* dialog = nullptr;
    Eventually([&] {
      dialog = window->findChild<QDialog*>("fmPrompt");
      return dialog && dialog->isVisible();
    });
    return dialog;
  }
  PromptAnswer Result(std::future<PromptAnswer>& answer) {
    EXPECT_TRUE(Eventually(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return answer.get();
  }
};

TEST_F(PromptDialogTest, TheEditBoxAnswersWithItsText) {
  Open();
  TScanThread& runner = window->runners().Create(5);
  auto answer = Ask(runner, "Your name?", "$name");
  QDialog* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QLineEdit*>("promptEdit")->setText("Иван");
  dialog->findChild<QPushButton*>("promptOk")->click();
  EXPECT_EQ(Result(answer).text, Utf8ToCp1251("Иван"));
}

TEST_F(PromptDialogTest, ARadioButtonAnswersAtOnce) {
  Open();
  TScanThread& runner = window->runners().Create(5);
  // Three choices, so button 2 must answer 2. A choice starting with a to f would be read into the
  // hex escape before it.
  auto answer = Ask(runner, "\xA2one\xA1\xA2two\xA1\xA2three\xA1", "#pick");
  QDialog* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QRadioButton*>("promptChoice2")->click();
  EXPECT_EQ(Result(answer).chosen, 2);
}

TEST_F(PromptDialogTest, AStopClosesTheDialog) {
  Open();
  TScanThread& runner = window->runners().Create(5);
  auto answer = Ask(runner, "Wait", "$x");
  ASSERT_NE(OpenDialog(), nullptr);
  runner.Control.RequestStop();
  EXPECT_EQ(Result(answer).text, "");
  EXPECT_TRUE(Eventually([&] { return window->findChild<QDialog*>("fmPrompt") == nullptr; }));
}

}  // namespace
}  // namespace kestrix::ui::testing

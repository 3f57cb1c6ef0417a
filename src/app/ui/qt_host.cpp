#include "app/ui/qt_host.h"

#include <algorithm>
#include <chrono>

#include "app/ui/interface_call.h"
#include "engine/message_commands.h"
#include "engine/runner.h"

namespace kestrix::ui {

void QtRunnerHost::Run(const std::function<void()>& step) {
  RunOnInterfaceThread(context_, step);
}

void QtRunnerHost::CloseAllBoxes() {
  closing_ = true;
  std::lock_guard lock(boxesMutex_);
  for (const auto& wait : openBoxes_) {
    std::lock_guard boxLock(wait->mutex);
    wait->closed.notify_all();
  }
}

void QtRunnerHost::ShowMessageBox(TScanThread& runner, const std::string& caption,
                                  const std::string& text) {
  if (closing_) return;
  auto wait = std::make_shared<BoxWait>();
  {
    std::lock_guard lock(boxesMutex_);
    openBoxes_.push_back(wait);
  }
  std::function<void()> closer;
  Run([&] {
    closer = steps_.StepOpenMessageBox(caption, text, [wait] {
      std::lock_guard lock(wait->mutex);
      wait->done = true;
      wait->closed.notify_all();
    });
  });
  bool closedByUser;
  {
    // A stop or the shutdown only sets a flag, so the wait looks at them between short
    // sleeps as well as on a notification.
    std::unique_lock lock(wait->mutex);
    while (!wait->done && !closing_ && !runner.StopRequested()) {
      wait->closed.wait_for(lock, std::chrono::milliseconds(10));
    }
    closedByUser = wait->done;
  }
  if (!closedByUser && closer) Run(closer);
  std::lock_guard lock(boxesMutex_);
  std::erase(openBoxes_, wait);
}

// The dialog is waited for on the runner's thread; a stop (the shutdown sets one too)
// closes it, and its answer is then ignored.
PromptAnswer QtRunnerHost::RunPrompt(TScanThread& runner, const PromptRequest& request) {
  if (closing_) return {};
  PromptWait wait(runner);
  std::function<void()> closer;
  Run([&] {
    closer = steps_.StepOpenPrompt(request,
                                   [&wait](PromptAnswer answer) { wait.Close(std::move(answer)); });
  });
  std::optional<PromptAnswer> answer = wait.Wait();
  if (closer) Run(closer);
  return answer.value_or(PromptAnswer{});
}

void QtRunnerHost::CloseMainWindow(TScanThread&) {
  if (closing_) return;
  // The call is dropped if the window is gone before the event loop reaches it.
  QMetaObject::invokeMethod(
      context_, [this] { steps_.StepCloseMainWindow(); }, Qt::QueuedConnection);
}

std::optional<std::vector<std::string>> QtRunnerHost::ScriptTabCaptions(TScanThread&) {
  std::vector<std::string> captions;
  Run([&] { captions = steps_.StepTabCaptions(); });
  return captions;
}

}  // namespace kestrix::ui

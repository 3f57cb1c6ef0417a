#include "app/ui/interface_call.h"

#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kestrix::ui {

namespace {

struct CallState {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
};

// Held by the queued call; when the call has run, or is thrown away unrun because the
// context went first, the last holder lets the caller go.
class Completion {
 public:
  explicit Completion(std::shared_ptr<CallState> state) : state_(std::move(state)) {}
  Completion(const Completion&) = delete;
  Completion& operator=(const Completion&) = delete;
  ~Completion() {
    std::lock_guard lock(state_->mutex);
    state_->done = true;
    state_->finished.notify_all();
  }

 private:
  std::shared_ptr<CallState> state_;
};

}  // namespace

void RunOnInterfaceThread(QObject* context, const std::function<void()>& step) {
  if (QThread::currentThread() == context->thread()) {
    step();
    return;
  }
  // A queued call that the caller waits for. The interface thread keeps processing events
  // whenever it waits for a runner, so the call always gets its turn.
  auto state = std::make_shared<CallState>();
  auto completion = std::make_shared<Completion>(state);
  QMetaObject::invokeMethod(
      context,
      [&step, completion]() mutable {
        step();
        completion.reset();
      },
      Qt::QueuedConnection);
  completion.reset();
  std::unique_lock lock(state->mutex);
  state->finished.wait(lock, [&] { return state->done; });
}

}  // namespace kestrix::ui

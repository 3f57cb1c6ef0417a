#pragma once
// Steps a panel's worker thread has carried out on the interface thread, where widgets
// and message boxes live, waiting for each. The interface thread may end the worker while
// a step waits behind it (the step may even be what it waits for): Cancel, called before
// the worker is joined, lets every wait return at once.
#include <QMetaObject>
#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace kestrix::ui {

class WorkerSteps {
 public:
  // Steps run in context's thread; they are dropped when context is destroyed first.
  explicit WorkerSteps(QObject& context) : context_(context) {}

  // On the worker: runs step on the interface thread and waits until it has run, or
  // returns at once once the steps are cancelled.
  void Run(std::function<void()> step) {
    std::unique_lock lock(mutex_);
    if (cancelled_) return;
    const uint64_t ticket = ++asked_;
    QMetaObject::invokeMethod(
        &context_,
        [this, ticket, step = std::move(step)] {
          step();
          std::lock_guard done(mutex_);
          if (ticket > done_) done_ = ticket;
          changed_.notify_all();
        },
        Qt::QueuedConnection);
    changed_.wait(lock, [&] { return done_ >= ticket || cancelled_; });
  }

  // On the worker: step runs on the interface thread later; the worker goes on.
  void Post(std::function<void()> step) {
    QMetaObject::invokeMethod(&context_, std::move(step), Qt::QueuedConnection);
  }

  // On the interface thread, before joining the worker; Reopen before starting another.
  void Cancel() {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    changed_.notify_all();
  }
  void Reopen() {
    std::lock_guard lock(mutex_);
    cancelled_ = false;
  }

 private:
  QObject& context_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t asked_ = 0;
  uint64_t done_ = 0;
  bool cancelled_ = false;
};

}  // namespace kestrix::ui

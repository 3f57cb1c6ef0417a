#include "app/ui/interface_call.h"

#include <QMetaObject>
#include <QThread>

namespace kestrix::ui {

void RunOnInterfaceThread(QObject* context, const std::function<void()>& step) {
  if (QThread::currentThread() == context->thread()) {
    step();
    return;
  }
  // The interface thread keeps processing events whenever it waits for a runner, so a
  // blocking call always gets its turn.
  QMetaObject::invokeMethod(
      context, [&step] { step(); }, Qt::BlockingQueuedConnection);
}

}  // namespace kestrix::ui

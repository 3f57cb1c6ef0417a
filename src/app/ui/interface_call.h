#pragma once
// The one way a runner's thread reaches the widgets: the step runs on the thread of the
// context object (the interface thread) and the caller waits for it. Called on the
// interface thread itself, the step runs directly.
#include <QObject>
#include <functional>

namespace kestrix::ui {

void RunOnInterfaceThread(QObject* context, const std::function<void()>& step);

}  // namespace kestrix::ui

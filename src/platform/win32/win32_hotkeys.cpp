// Global hot keys of the Win32 desktop: one thread of its own registers them and reads
// their WM_HOTKEY messages.
#include "platform/win32/win32_hotkeys.h"

#include <system_error>

#include "platform/win32/system_error.h"
#include "platform/win32/win32_desktop.h"

namespace kestrix::win32 {

namespace {

constexpr uint32_t kKnownModifiers = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN | MOD_NOREPEAT;

}  // namespace

HotKeyThread::HotKeyThread() : wake_(::CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

HotKeyThread::~HotKeyThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (thread_.joinable()) {
    ::SetEvent(wake_);
    thread_.join();
  }
  if (wake_) ::CloseHandle(wake_);
}

bool HotKeyThread::Register(int id, uint32_t modifiers, uint32_t vk, std::string& error) {
  // Bits the system does not know are refused, as on the other desktops (Wine keeps them).
  if (modifiers & ~kKnownModifiers) {
    error = SystemErrorText(ERROR_INVALID_PARAMETER);
    return false;
  }
  Request request;
  request.registering = true;
  request.id = id;
  request.modifiers = modifiers;
  request.vk = vk;
  if (Call(request)) return true;
  // A failure that leaves no error number still needs a reason.
  error = request.error ? SystemErrorText(request.error) : "The system refused the hot key.";
  return false;
}

bool HotKeyThread::Unregister(int id) {
  {
    std::lock_guard lock(mutex_);
    if (!started_) return false;  // nothing was ever registered
  }
  Request request;
  request.id = id;
  return Call(request);
}

void HotKeyThread::SetHandler(std::function<void(int id)> handler) {
  std::lock_guard lock(handlerMutex_);
  handler_ = std::move(handler);
}

// Runs the request on the thread and waits for its answer; the thread's own requests
// (from the handler) run at once.
bool HotKeyThread::Call(Request& request) {
  std::unique_lock lock(mutex_);
  if (started_ && ::GetCurrentThreadId() == threadId_) {
    lock.unlock();
    Execute(request);
    return request.ok;
  }
  if (!started_ && !Start(lock, request.error)) return false;
  if (stopping_) {
    request.error = ERROR_INVALID_HANDLE;
    return false;
  }
  requests_.push_back(&request);
  ::SetEvent(wake_);
  answered_.wait(lock, [&] { return request.done; });
  return request.ok;
}

// Expects mutex_ held through lock; returns once the thread has its message queue, so
// that it can be woken and answer.
bool HotKeyThread::Start(std::unique_lock<std::mutex>& lock, DWORD& error) {
  if (!wake_) {
    error = ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    error = ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
  started_ = true;
  answered_.wait(lock, [this] { return threadId_ != 0; });
  return true;
}

void HotKeyThread::Run() {
  MSG msg;
  ::PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the queue
  {
    std::lock_guard lock(mutex_);
    threadId_ = ::GetCurrentThreadId();
    answered_.notify_all();
  }
  for (;;) {
    RunRequests();
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_HOTKEY && msg.hwnd == nullptr) Fire(static_cast<int>(msg.wParam));
    }
    {
      std::lock_guard lock(mutex_);
      if (stopping_ && requests_.empty()) break;
    }
    ::MsgWaitForMultipleObjectsEx(1, &wake_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  for (int id : registered_) ::UnregisterHotKey(nullptr, id);
  registered_.clear();
}

void HotKeyThread::RunRequests() {
  std::unique_lock lock(mutex_);
  while (!requests_.empty()) {
    Request* request = requests_.front();
    requests_.pop_front();
    lock.unlock();
    Execute(*request);
    lock.lock();
    request->done = true;
    answered_.notify_all();
  }
}

// The system refuses a key and modifiers registered already, by any thread; an id in use
// is refused here, since the system would keep both registrations under that id.
void HotKeyThread::Execute(Request& request) {
  auto it = registered_.find(request.id);
  if (!request.registering) {
    request.ok = it != registered_.end() && ::UnregisterHotKey(nullptr, request.id);
    if (request.ok) registered_.erase(it);
    return;
  }
  if (it != registered_.end()) {
    request.error = ERROR_HOTKEY_ALREADY_REGISTERED;
    return;
  }
  request.ok = ::RegisterHotKey(nullptr, request.id, request.modifiers, request.vk) != 0;
  if (request.ok) {
    registered_.insert(request.id);
  } else {
    request.error = ::GetLastError();
  }
}

// A press of a key released meanwhile may still be queued: it does not fire.
void HotKeyThread::Fire(int id) {
  if (registered_.count(id) == 0) return;
  std::lock_guard lock(handlerMutex_);
  if (handler_) handler_(id);
}

bool Win32Desktop::RegisterHotKey(int id, uint32_t modifiers, uint32_t vk, std::string& error) {
  return hotKeys_->Register(id, modifiers, vk, error);
}

bool Win32Desktop::UnregisterHotKey(int id) {
  return hotKeys_->Unregister(id);
}

void Win32Desktop::SetHotKeyHandler(std::function<void(int id)> handler) {
  hotKeys_->SetHandler(std::move(handler));
}

}  // namespace kestrix::win32

// Clipboard, named locks, atoms, registry and sounds of the X11 desktop.
#include "base/cp1251.h"
#include "platform/host/named_file_lock.h"
#include "platform/x11/error_trap.h"
#include "platform/x11/registry_store.h"
#include "platform/x11/selection_owner.h"
#include "platform/x11/x11_desktop.h"

namespace kestrix::x11 {

namespace {

constexpr int kClipboardTimeoutMs = 1000;
}  // namespace

std::string X11Desktop::ClipboardText() {
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  // Made on the first read and reused after that. Override-redirect keeps a window manager from
  // managing it, and being input-only it is skipped when StackingTopFirst lists the root's
  // children.
  if (requestor_ == 0) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    requestor_ = XCreateWindow(display_, root_, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                               CWOverrideRedirect, &attributes);
  }
  // mutex_ stays held during the read, so other calls that need it wait until this one returns.
  std::optional<std::string> text = ReadClipboard(display_, requestor_, kClipboardTimeoutMs);
  // A failed read and an empty clipboard look the same to the caller: both give an empty string.
  return text ? Utf8ToCp1251(*text) : std::string();
}

bool X11Desktop::SetClipboardText(const std::string& text) {
  std::lock_guard lock(mutex_);
  // Opened on the first write. A failed open leaves clipboard_ empty, so the next call tries
  // again.
  if (!clipboard_) {
    clipboard_ = SelectionOwner::Open(options_.displayName);
    if (!clipboard_) return false;
  }
  return clipboard_->Own(Cp1251ToUtf8(text));
}

// A lock file shared by every process of the user; where none can be made, a lock of this
// process (refusing would make a waiting command wait forever).
std::unique_ptr<platform::NamedLock> X11Desktop::TryLockNamed(const std::string& name) {
  posix::LockAttempt attempt = posix::TryLockFile(name);
  if (attempt.outcome == posix::LockOutcome::Acquired) return std::move(attempt.lock);
  if (attempt.outcome == posix::LockOutcome::Held) return nullptr;
  return localLocks_.TryLock(name);
}

uint16_t X11Desktop::AddAtom(const std::string& name) {
  return atomTable_.Add(name);
}

uint16_t X11Desktop::FindAtom(const std::string& name) {
  return atomTable_.Find(name);
}

bool X11Desktop::DeleteAtom(uint16_t atom) {
  return atomTable_.Delete(atom);
}

std::optional<std::string> X11Desktop::RegistryRead(platform::RegistryRoot root,
                                                    const std::string& key,
                                                    const std::string& name) {
  return registry_->Read(root, key, name);
}

bool X11Desktop::RegistryWrite(platform::RegistryRoot root, const std::string& key,
                               const std::string& name, const std::string& value) {
  return registry_->Write(root, key, name, value);
}

// Playing sound files needs an audio library this build does not use.
bool X11Desktop::PlaySoundFile(const std::string&) {
  return false;
}

void X11Desktop::PlayBuiltinSound() {
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  // Zero percent rings at the keyboard's base volume. The request is only queued, hence the flush.
  XBell(display_, 0);
  XFlush(display_);
}

}  // namespace kestrix::x11

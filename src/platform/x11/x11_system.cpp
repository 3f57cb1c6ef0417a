// Clipboard, named locks, atoms, registry and sounds of the X11 desktop.
#include "base/cp1251.h"
#include "platform/host/named_file_lock.h"
#include "platform/x11/error_trap.h"
#include "platform/x11/registry_store.h"
#include "platform/x11/selection_owner.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_local_locks.h"

namespace kestrix::x11 {

namespace {

constexpr int kClipboardTimeoutMs = 1000;
constexpr uint32_t kFirstAtom = 0xC000, kLastAtom = 0xFFFF;
constexpr size_t kMaxAtomName = 255;

class LocalLock : public platform::NamedLock {
 public:
  LocalLock(std::shared_ptr<X11Desktop::LocalLocks> locks, std::string name)
      : locks_(std::move(locks)), name_(std::move(name)) {}
  ~LocalLock() override {
    std::lock_guard lock(locks_->mutex);
    locks_->held.erase(name_);
  }

 private:
  std::shared_ptr<X11Desktop::LocalLocks> locks_;
  std::string name_;
};

}  // namespace

std::string X11Desktop::ClipboardText() {
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  if (requestor_ == 0) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    requestor_ = XCreateWindow(display_, root_, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                               CWOverrideRedirect, &attributes);
  }
  std::optional<std::string> text = ReadClipboard(display_, requestor_, kClipboardTimeoutMs);
  return text ? Utf8ToCp1251(*text) : std::string();
}

bool X11Desktop::SetClipboardText(const std::string& text) {
  std::lock_guard lock(mutex_);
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
  std::lock_guard lock(localLocks_->mutex);
  if (!localLocks_->held.insert(name).second) return nullptr;
  return std::make_unique<LocalLock>(localLocks_, name);
}

// Atom names ignore case and count references: each AddAtom needs its DeleteAtom.
uint16_t X11Desktop::AddAtom(const std::string& name) {
  std::lock_guard lock(tablesMutex_);
  if (name.empty() || name.size() > kMaxAtomName) return 0;
  for (auto& [atom, entry] : atomTable_) {
    if (EqualsNoCase1251(entry.name, name)) {
      ++entry.references;
      return atom;
    }
  }
  for (uint32_t atom = kFirstAtom; atom <= kLastAtom; ++atom) {
    if (atomTable_.emplace(static_cast<uint16_t>(atom), AtomEntry{name, 1}).second) {
      return static_cast<uint16_t>(atom);
    }
  }
  return 0;
}

uint16_t X11Desktop::FindAtom(const std::string& name) {
  std::lock_guard lock(tablesMutex_);
  for (const auto& [atom, entry] : atomTable_) {
    if (EqualsNoCase1251(entry.name, name)) return atom;
  }
  return 0;
}

bool X11Desktop::DeleteAtom(uint16_t atom) {
  std::lock_guard lock(tablesMutex_);
  auto it = atomTable_.find(atom);
  if (it == atomTable_.end()) return false;
  if (--it->second.references == 0) atomTable_.erase(it);
  return true;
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
  XBell(display_, 0);
  XFlush(display_);
}

}  // namespace kestrix::x11

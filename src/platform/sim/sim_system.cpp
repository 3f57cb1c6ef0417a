// Registry, clipboard, named locks, atoms and sounds of the simulated desktop.
#include <fstream>

#include "base/cp1251.h"
#include "platform/host/named_file_lock.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/utf8_path.h"

namespace kestrix::sim {

// Key paths and value names are compared ignoring case, as in the system's registry.
std::optional<std::string> SimDesktop::RegistryRead(platform::RegistryRoot root,
                                                    const std::string& key,
                                                    const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = registry_.find({root, Lower1251(key), Lower1251(name)});
  if (it == registry_.end()) return std::nullopt;
  return it->second;
}

bool SimDesktop::RegistryWrite(platform::RegistryRoot root, const std::string& key,
                               const std::string& name, const std::string& value) {
  std::lock_guard lock(mutex_);
  registry_[{root, Lower1251(key), Lower1251(name)}] = value;
  std::string path = RegistryRootName(root) + (key.empty() ? "" : "\\" + key);
  Trace(TraceRecord("registry").Text("key", path).Text("name", name).Text("value", value));
  return true;
}

std::string SimDesktop::ClipboardText() {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

bool SimDesktop::SetClipboardText(const std::string& text) {
  std::lock_guard lock(mutex_);
  clipboard_ = text;
  Trace(TraceRecord("clipboard").Text("text", text));
  return true;
}

void SimDesktop::UseSystemLocks(bool use) {
  systemLocks_ = use;
}

// Names are compared exactly, as the system's names of kernel objects are. A system lock
// that cannot be made (no lock folder, no rights) falls back to the in-process one:
// refusing would make every waiting command wait forever.
std::unique_ptr<platform::NamedLock> SimDesktop::TryLockNamed(const std::string& name) {
  if (systemLocks_) {
    posix::LockAttempt attempt = posix::TryLockFile(name);
    if (attempt.outcome == posix::LockOutcome::Acquired) return std::move(attempt.lock);
    if (attempt.outcome == posix::LockOutcome::Held) return nullptr;
  }
  return localLocks_.TryLock(name);
}

uint16_t SimDesktop::AddAtom(const std::string& name) {
  return atoms_.Add(name);
}

uint16_t SimDesktop::FindAtom(const std::string& name) {
  return atoms_.Find(name);
}

bool SimDesktop::DeleteAtom(uint16_t atom) {
  return atoms_.Delete(atom);
}

bool SimDesktop::PlaySoundFile(const std::string& path) {
  std::lock_guard lock(mutex_);
  bool ok = !path.empty() && std::ifstream(PathFromUtf8(Cp1251ToUtf8(path))).good();
  TraceRecord r("sound");
  r.Text("file", path);
  if (!ok) r.Bool("ok", false);
  Trace(r);
  return ok;
}

void SimDesktop::PlayBuiltinSound() {
  std::lock_guard lock(mutex_);
  Trace(TraceRecord("sound").Text("file", ""));
}

}  // namespace kestrix::sim

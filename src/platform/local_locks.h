#pragma once
// Named locks of this process alone: the simulated desktop's, and a real desktop's where
// no lock shared with other processes can be made. Names are compared exactly, as the
// system's names of kernel objects are. A lock may outlive the desktop that handed it out,
// so the table is shared with every lock taken from it.
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/desktop.h"

namespace kestrix::platform {

class LocalLocks {
 public:
  LocalLocks() : table_(std::make_shared<Table>()) {}

  // The lock, or nothing while somebody in this process holds the name.
  std::unique_ptr<NamedLock> TryLock(const std::string& name) {
    std::lock_guard lock(table_->mutex);
    if (!table_->held.insert(name).second) return nullptr;
    return std::make_unique<Held>(table_, name);
  }

 private:
  struct Table {
    std::mutex mutex;
    std::set<std::string> held;
  };
  class Held : public NamedLock {
   public:
    Held(std::shared_ptr<Table> table, std::string name)
        : table_(std::move(table)), name_(std::move(name)) {}
    ~Held() override {
      std::lock_guard lock(table_->mutex);
      table_->held.erase(name_);
    }

   private:
    std::shared_ptr<Table> table_;
    std::string name_;
  };

  std::shared_ptr<Table> table_;
};

}  // namespace kestrix::platform

#pragma once
// Global atoms kept by this process, as the desktops without a system table of their own
// keep them: strings numbered 0xC000 to 0xFFFF as the system numbers them, names compared
// ignoring case, and a count of references, so that each AddAtom needs its DeleteAtom.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "base/cp1251.h"

namespace kestrix::platform {

class AtomTable {
 public:
  // The atom of the name, made on its first addition; 0 for an empty name, one longer
  // than 255 characters, or a full table.
  uint16_t Add(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (name.empty() || name.size() > kMaxName) return 0;
    if (Entry* entry = FindLocked(name)) {
      ++entry->references;
      return entry->atom;
    }
    for (uint32_t atom = kFirst; atom <= kLast; ++atom) {
      auto [it, added] = entries_.emplace(static_cast<uint16_t>(atom),
                                          Entry{static_cast<uint16_t>(atom), name, 1});
      if (added) return it->first;
    }
    return 0;
  }

  uint16_t Find(const std::string& name) {
    std::lock_guard lock(mutex_);
    Entry* entry = FindLocked(name);
    return entry ? entry->atom : 0;
  }

  // Drops one reference; false for an atom that is not in the table.
  bool Delete(uint16_t atom) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(atom);
    if (it == entries_.end()) return false;
    if (--it->second.references == 0) entries_.erase(it);
    return true;
  }

 private:
  static constexpr uint32_t kFirst = 0xC000, kLast = 0xFFFF;
  static constexpr size_t kMaxName = 255;
  struct Entry {
    uint16_t atom;
    std::string name;
    int references;
  };

  Entry* FindLocked(const std::string& name) {
    for (auto& [atom, entry] : entries_) {
      if (EqualsNoCase1251(entry.name, name)) return &entry;
    }
    return nullptr;
  }

  std::mutex mutex_;
  std::map<uint16_t, Entry> entries_;
};

}  // namespace kestrix::platform

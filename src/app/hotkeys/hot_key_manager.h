#pragma once
// The hot-key manager: named items over the desktop's system-wide hot keys. Setting an
// item's key registers it, an empty key unregisters it; a press plays the item's sound
// (without waiting for it) and then runs the item's event on the thread the poster
// hands it to (the interface thread in the window). Destroying the manager unregisters
// every item and drops the presses still on their way.
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace kestrix::hotkeys {

class THotKeyManager {
 public:
  struct Item {
    std::string Name;
    uint8_t ShiftState = 0;  // 1 Shift, 2 Alt, 4 Ctrl
    std::string HotKey;      // empty: not registered
    std::string SoundFile;
    std::function<void(Item&)> OnHotKeyActivation;
  };
  // Runs a step on the thread that owns the manager; the step may run later.
  using Poster = std::function<void(std::function<void()>)>;

  THotKeyManager(platform::Desktop& desktop, Poster post);
  ~THotKeyManager();
  THotKeyManager(const THotKeyManager&) = delete;
  THotKeyManager& operator=(const THotKeyManager&) = delete;

  int Add(const std::string& name);  // the new item's index
  int Count() const { return static_cast<int>(items_.size()); }
  Item& At(int index) { return items_.at(static_cast<size_t>(index))->item; }
  void Delete(int index);                   // unregisters it first
  int Find(const std::string& name) const;  // -1 when there is none

  // Registers the item's combination in place of its old one; an empty key only
  // unregisters. False, with the system's reason, when the key is no key name or the
  // system refuses it: the item is then left unregistered with an empty HotKey.
  bool SetHotKey(int index, uint8_t shiftState, const std::string& key, std::string& error);

  // Transparent hot keys: the press also reaches the focused window, by letting the
  // combination go, pressing and releasing its key through system input, and taking the
  // combination back after the event.
  void SetTransparent(bool on) { transparent_ = on; }
  bool Transparent() const { return transparent_; }

 private:
  struct Entry {
    Item item;
    int id = 0;  // the desktop's id of the registration, 0 while not registered
    uint32_t vk = 0;
  };
  void Unregister(Entry& entry);
  bool Register(Entry& entry, std::string& error);
  void Pressed(int id);  // on the desktop's thread
  void Activate(int id);
  void PressThrough(Entry& entry);
  void PlaySound(const std::string& file);
  Entry* ById(int id);

  platform::Desktop& desktop_;
  Poster post_;
  std::vector<std::unique_ptr<Entry>> items_;
  int nextId_ = 1;
  bool transparent_ = false;
  // What a queued press checks before it runs: the manager still exists.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::mutex soundsMutex_;
  std::vector<std::future<void>> sounds_;  // plays still running; waited for at the end
};

}  // namespace kestrix::hotkeys

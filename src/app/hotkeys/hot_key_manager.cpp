#include "app/hotkeys/hot_key_manager.h"

#include <chrono>
#include <thread>

#include "app/hotkeys/hot_key_table.h"

namespace kestrix::hotkeys {

namespace {

constexpr uint32_t kKeyUp = 0x0002;  // KEYEVENTF_KEYUP
constexpr uint32_t kVkToScan = 0;    // MAPVK_VK_TO_VSC

}  // namespace

THotKeyManager::THotKeyManager(platform::Desktop& desktop, Poster post)
    : desktop_(desktop), post_(std::move(post)) {
  std::weak_ptr<bool> alive = alive_;
  desktop_.SetHotKeyHandler([this, alive](int id) {
    // The press is handed to the owner's thread; the manager may be gone by then.
    post_([this, alive, id] {
      if (alive.lock()) Activate(id);
    });
  });
}

THotKeyManager::~THotKeyManager() {
  desktop_.SetHotKeyHandler({});
  *alive_ = false;
  alive_.reset();
  for (auto& entry : items_) Unregister(*entry);
  std::lock_guard lock(soundsMutex_);
  for (auto& sound : sounds_) sound.wait();
}

int THotKeyManager::Add(const std::string& name) {
  auto entry = std::make_unique<Entry>();
  entry->item.Name = name;
  items_.push_back(std::move(entry));
  return Count() - 1;
}

void THotKeyManager::Delete(int index) {
  Unregister(*items_.at(static_cast<size_t>(index)));
  items_.erase(items_.begin() + index);
}

int THotKeyManager::Find(const std::string& name) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->item.Name == name) return static_cast<int>(i);
  }
  return -1;
}

bool THotKeyManager::SetHotKey(int index, uint8_t shiftState, const std::string& key,
                               std::string& error) {
  Entry& entry = *items_.at(static_cast<size_t>(index));
  Unregister(entry);
  entry.item.ShiftState = shiftState;
  entry.item.HotKey = key;
  if (key.empty()) return true;
  return Register(entry, error);
}

void THotKeyManager::Unregister(Entry& entry) {
  if (entry.id != 0) desktop_.UnregisterHotKey(entry.id);
  entry.id = 0;
}

bool THotKeyManager::Register(Entry& entry, std::string& error) {
  std::optional<uint32_t> vk = VirtualKeyOf(entry.item.HotKey);
  const int id = nextId_++;
  if (!vk) {
    error = "Unknown key name.";
  } else if (desktop_.RegisterHotKey(id, SystemModifiers(entry.item.ShiftState), *vk, error)) {
    entry.id = id;
    entry.vk = *vk;
    return true;
  }
  entry.item.HotKey.clear();
  return false;
}

THotKeyManager::Entry* THotKeyManager::ById(int id) {
  for (auto& entry : items_) {
    if (entry->id == id) return entry.get();
  }
  return nullptr;
}

void THotKeyManager::Activate(int id) {
  Entry* entry = ById(id);
  if (!entry) return;  // deleted or changed while the press was on its way
  if (!entry->item.SoundFile.empty()) PlaySound(entry->item.SoundFile);
  const std::string name = entry->item.Name;
  if (transparent_) PressThrough(*entry);
  if (entry->item.OnHotKeyActivation) {
    // The event may delete its own item: it works on a copy of the handler.
    auto event = entry->item.OnHotKeyActivation;
    event(entry->item);
  }
  if (!transparent_) return;
  // The event may have changed or deleted the item meanwhile.
  const int index = Find(name);
  if (index < 0) return;
  Entry& again = *items_[static_cast<size_t>(index)];
  std::string ignored;
  if (again.id == 0 && !again.item.HotKey.empty()) Register(again, ignored);
}

void THotKeyManager::PressThrough(Entry& entry) {
  const uint32_t vk = entry.vk;
  Unregister(entry);
  const auto scan = static_cast<uint8_t>(desktop_.MapVirtualKey(vk, kVkToScan));
  desktop_.KeyEvent(static_cast<uint8_t>(vk), scan, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  desktop_.KeyEvent(static_cast<uint8_t>(vk), scan, kKeyUp);
}

void THotKeyManager::PlaySound(const std::string& file) {
  std::lock_guard lock(soundsMutex_);
  std::erase_if(sounds_, [](std::future<void>& sound) {
    return sound.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  sounds_.push_back(std::async(std::launch::async, [this, file] { desktop_.PlaySoundFile(file); }));
}

}  // namespace kestrix::hotkeys

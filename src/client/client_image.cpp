#include "client/client_image.h"

#include <algorithm>
#include <cstring>

namespace kestrix::client {

namespace {

constexpr uint64_t kStatusObject = ClientImage::kObjects;
constexpr uint64_t kOuterStatusObject = ClientImage::kObjects + 0x1000;  // kind 1's first step
constexpr uint64_t kMessagePointer = ClientImage::kObjects + 0x2000;
constexpr uint64_t kMessageText = ClientImage::kObjects + 0x2100;
constexpr uint64_t kFlagsObject = ClientImage::kObjects + 0x3000;
constexpr uint64_t kConsoleObject = ClientImage::kObjects + 0x4000;

}  // namespace

ClientImage::ClientImage(const ClientAddresses& client) : client_(client) {}

void ClientImage::Put(uint64_t address, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) bytes_[address + i] = bytes[i];
}

void ClientImage::SetStatus(const StatusBlock& s) {
  uint64_t object = kStatusObject;
  if (client_.kind == 1) {
    PutU32(client_.Address(ClientValue::StatusObject), static_cast<uint32_t>(kOuterStatusObject));
    PutU32(kOuterStatusObject + 140, static_cast<uint32_t>(object));
  } else {
    PutU32(client_.Address(ClientValue::StatusObject), static_cast<uint32_t>(object));
  }
  const bool second = IsSecondLayout(client_.kind);
  const uint64_t b = object + (!second ? 164 : client_.kind == 7 ? 204 : 196);
  const std::string whole(second ? 80 : 60, '\0');
  Put(b, whole.data(), whole.size());
  std::string name = s.name.substr(0, second ? 31 : 36);
  name.resize(second ? 32 : 38, '\0');
  Put(b, name.data(), name.size());
  auto u16 = [&](size_t at, int32_t v) { PutU16(b + at, static_cast<uint16_t>(v)); };
  PutU32(b + 52, s.gold);
  if (!second) {
    u16(38, s.hits), u16(40, s.strength), u16(42, s.stamina), u16(44, s.dexterity);
    u16(46, s.mana), u16(48, s.intelligence), u16(56, s.armor), u16(58, s.weight);
    return;
  }
  u16(32, s.strength), u16(34, s.dexterity), u16(36, s.intelligence), u16(38, s.hits);
  u16(40, s.maxHits), u16(42, s.stamina), u16(44, s.maxStamina), u16(46, s.mana);
  u16(48, s.maxMana), u16(60, s.physical), u16(66, s.fire), u16(68, s.cold);
  u16(70, s.poison), u16(72, s.energy), u16(74, s.luck), u16(76, s.maxDamage);
  u16(78, s.damage);
  const unsigned char followers[2] = {static_cast<unsigned char>(s.followers),
                                      static_cast<unsigned char>(s.maxFollowers)};
  Put(b + 64, followers, 2);
}

void ClientImage::SetLastMessage(const std::string& text, bool utf16) {
  PutU32(client_.Address(ClientValue::LastMessage), static_cast<uint32_t>(kMessagePointer));
  PutU32(kMessagePointer, static_cast<uint32_t>(kMessageText));
  std::string bytes(256, '\0');
  for (size_t i = 0; i < text.size() && i < 127; ++i) {
    if (utf16) {
      bytes[2 * i] = text[i];  // the tests' texts are ASCII
    } else if (i < 255) {
      bytes[i] = text[i];
    }
  }
  Put(kMessageText, bytes.data(), bytes.size());
}

void ClientImage::SetCoordinates(const Coordinates& at) {
  const uint64_t address = client_.Address(ClientValue::Coordinates);
  int32_t d[3] = {at.z, at.y, at.x};
  if (client_.version == kVersion308) {
    d[0] = at.x;
    d[2] = 0;
    PutU32(client_.Address(ClientValue::Target), static_cast<uint32_t>(at.z));
  }
  Put(address - 4, d, sizeof d);
}

void ClientImage::SetValue(ClientValue value, uint32_t number) {
  PutU32(client_.Address(value), number);
}

void ClientImage::SetDirection(uint8_t direction) {
  Put(client_.Address(ClientValue::Direction), &direction, 1);
}

void ClientImage::SetWeightWords(uint16_t weight, uint16_t maximum) {
  PutU32(client_.Address(ClientValue::Weight), weight | (uint32_t{maximum} << 16));
}

void ClientImage::SetLastTarget(int16_t x, int16_t y, int16_t z) {
  const int16_t xyz[3] = {x, y, z};
  Put(client_.Address(ClientValue::LastTargetXyz), xyz, sizeof xyz);
}

void ClientImage::SetSkill(int number, int16_t tenths) {
  // The client keeps the whole table, as far as a reader of all of it reaches.
  const uint64_t table = client_.Address(ClientValue::Skills);
  if (!bytes_.count(table)) {
    const std::string zeros(kSkillTableBytes, '\0');
    Put(table, zeros.data(), zeros.size());
  }
  PutU16(SkillAddress(client_, number), static_cast<uint16_t>(tenths));
}

void ClientImage::SetFlags(uint32_t flags, uint32_t warMode) {
  PutU32(client_.Address(ClientValue::HiddenWar), static_cast<uint32_t>(kFlagsObject));
  // Kind 7 keeps the war flags 4 bytes on and the hidden flag at 160: the same word.
  const uint64_t o = kFlagsObject + (client_.kind == 7 ? 4 : 0);
  PutU32(o + 156, flags);
  PutU32(o + 340, warMode);
}

void ClientImage::SetConsoleText(const std::u16string& text) {
  PutU32(client_.Address(ClientValue::ConsoleText), static_cast<uint32_t>(kConsoleObject));
  std::string bytes(516, '\0');
  bytes[0] = static_cast<char>(text.size());
  std::memcpy(bytes.data() + 4, text.data(), std::min<size_t>(text.size() * 2, 512));
  Put(kConsoleObject + 8, bytes.data(), bytes.size());
}

std::vector<ImageBlock> ClientImage::Blocks() const {
  std::vector<ImageBlock> blocks;
  for (const auto& [address, byte] : bytes_) {
    if (blocks.empty() || blocks.back().address + blocks.back().bytes.size() != address) {
      blocks.push_back({address, {}});
    }
    blocks.back().bytes += static_cast<char>(byte);
  }
  return blocks;
}

}  // namespace kestrix::client

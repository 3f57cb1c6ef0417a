/*
 * Turns raw bytes of a game client's memory into status, message, coordinate, skill and flag
 * values. A reader looks up an address in the ClientAddresses column, follows 32-bit pointers from
 * there through MemorySource and decodes what it finds with Take or the text helpers. A failed
 * step ends the reader with nullopt instead of a partly filled result; only ReadLastMessage
 * accepts a text that is cut short. Nothing is kept between calls, so two readers called in turn
 * may see different moments of the client.
 */
#include "client/client_reads.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/cp1251.h"
#include "client/client_names.h"

namespace kestrix::client {

namespace {

// Little-endian, as the client keeps its numbers.
template <typename T>
T Take(const unsigned char* bytes) {
  // Copied with memcpy because a field may lie at any alignment in a byte buffer. The caller must
  // supply sizeof(T) bytes, and no byte order is swapped, so the host has to be little-endian too.
  T value{};
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// A partial transfer counts as failure. The buffer may then hold some new bytes, so callers must
// not use it.
bool ReadAll(MemorySource& memory, uint64_t address, void* buffer, size_t size) {
  return memory.Read(address, buffer, size) == size;
}

template <typename T>
std::optional<T> ReadNumber(MemorySource& memory, uint64_t address) {
  unsigned char bytes[sizeof(T)];
  if (!ReadAll(memory, address, bytes, sizeof bytes)) return std::nullopt;
  return Take<T>(bytes);
}

// The pointer stored at an address of the table; nothing for a version without one.
std::optional<uint32_t> PointerAt(MemorySource& memory, const ClientAddresses& client,
                                  ClientValue value) {
  uint32_t address = client.Address(value);
  // Only a missing table address ends here; a stored pointer that is 0 comes back as the value 0,
  // not as nullopt.
  if (address == 0) return std::nullopt;
  return ReadU32(memory, address);
}

// The bound lets a name fill its whole field without a NUL.
std::string NameUpToNul(const unsigned char* bytes, size_t most) {
  size_t length = 0;
  while (length < most && bytes[length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

void AppendUtf8(std::string& out, uint16_t unit) {
  // A surrogate half is no character by itself, so a pair turns into two question marks.
  if (unit >= 0xD800 && unit <= 0xDFFF) {
    out += '?';
  } else if (unit < 0x80) {
    out += static_cast<char>(unit);
  } else if (unit < 0x800) {
    // Two bytes: 0x0416 gives 0xC0 | 0x10 = 0xD0, then 0x80 | 0x16 = 0x96.
    out += static_cast<char>(0xC0 | (unit >> 6));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    // Three bytes: 0x2116 gives 0xE2, 0x84, 0x96.
    out += static_cast<char>(0xE0 | (unit >> 12));
    out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  }
}

// UTF-16 units up to the first 0 unit or the count, in code page 1251.
std::string Utf16Text(const unsigned char* bytes, size_t units) {
  // Goes through UTF-8 because that is what the code page converter takes.
  std::string utf8;
  for (size_t i = 0; i < units; ++i) {
    uint16_t unit = Take<uint16_t>(bytes + 2 * i);
    if (unit == 0) break;
    AppendUtf8(utf8, unit);
  }
  return Utf8ToCp1251(utf8);
}

// The status object: the pointer at the status address, for kind 1 one step further.
std::optional<uint32_t> StatusObject(MemorySource& memory, const ClientAddresses& client) {
  std::optional<uint32_t> object = PointerAt(memory, client, ClientValue::StatusObject);
  // Widened to 64 bits before adding, so an object near the top of the 32-bit range does not wrap
  // to a low address.
  if (object && client.kind == 1) object = ReadU32(memory, uint64_t{*object} + 140);
  return object;
}

// Each size ends with the last field taken: weight at 58 plus 2 bytes, damage at 78 plus 2 bytes.
// A field added further on needs a larger size here.
constexpr size_t kFirstLayoutBytes = 60, kSecondLayoutBytes = 80;

// The 16-bit fields are unsigned in this layout, so 0xFFFF becomes 65535. The caller must have
// read kFirstLayoutBytes.
void FillFirstLayout(const unsigned char* b, StatusBlock& s) {
  s.name = NameUpToNul(b, 37);
  s.hits = Take<uint16_t>(b + 38);
  s.strength = Take<uint16_t>(b + 40);
  s.stamina = Take<uint16_t>(b + 42);
  s.dexterity = Take<uint16_t>(b + 44);
  s.mana = Take<uint16_t>(b + 46);
  s.intelligence = Take<uint16_t>(b + 48);
  s.gold = Take<uint32_t>(b + 52);
  s.armor = Take<uint16_t>(b + 56);
  s.weight = Take<uint16_t>(b + 58);
}

// Strength through maxMana are signed here, so 0xFFFF becomes -1; the later 16-bit fields are
// unsigned. The caller must have read kSecondLayoutBytes.
void FillSecondLayout(const unsigned char* b, StatusBlock& s) {
  s.secondLayout = true;
  s.name = NameUpToNul(b, 32);
  s.strength = Take<int16_t>(b + 32);
  s.dexterity = Take<int16_t>(b + 34);
  s.intelligence = Take<int16_t>(b + 36);
  s.hits = Take<int16_t>(b + 38);
  s.maxHits = Take<int16_t>(b + 40);
  s.stamina = Take<int16_t>(b + 42);
  s.maxStamina = Take<int16_t>(b + 44);
  s.mana = Take<int16_t>(b + 46);
  s.maxMana = Take<int16_t>(b + 48);
  s.gold = Take<uint32_t>(b + 52);
  s.physical = Take<uint16_t>(b + 60);
  s.followers = b[64];
  s.maxFollowers = b[65];
  s.fire = Take<uint16_t>(b + 66);
  s.cold = Take<uint16_t>(b + 68);
  s.poison = Take<uint16_t>(b + 70);
  s.energy = Take<uint16_t>(b + 72);
  s.luck = Take<uint16_t>(b + 74);
  s.maxDamage = Take<uint16_t>(b + 76);
  s.damage = Take<uint16_t>(b + 78);
}

}  // namespace

std::optional<uint32_t> ReadU32(MemorySource& memory, uint64_t address) {
  return ReadNumber<uint32_t>(memory, address);
}
std::optional<uint16_t> ReadU16(MemorySource& memory, uint64_t address) {
  return ReadNumber<uint16_t>(memory, address);
}
std::optional<uint8_t> ReadU8(MemorySource& memory, uint64_t address) {
  return ReadNumber<uint8_t>(memory, address);
}

// Finds the object, then reads the whole block in one go, so the fields come from a single read.
// Kind decides both where the block starts and which Fill function decodes it.
std::optional<StatusBlock> ReadStatusBlock(MemorySource& memory, const ClientAddresses& client) {
  std::optional<uint32_t> object = StatusObject(memory, client);
  if (!object) return std::nullopt;
  StatusBlock block;
  std::array<unsigned char, kSecondLayoutBytes> bytes{};
  if (!IsSecondLayout(client.kind)) {
    if (!ReadAll(memory, uint64_t{*object} + 164, bytes.data(), kFirstLayoutBytes))
      return std::nullopt;
    FillFirstLayout(bytes.data(), block);
    return block;
  }
  // Kind 7 has its block 8 bytes further on than the other second-layout kinds.
  uint64_t offset = client.kind == 7 ? 204 : 196;
  if (!ReadAll(memory, *object + offset, bytes.data(), kSecondLayoutBytes)) return std::nullopt;
  FillSecondLayout(bytes.data(), block);
  return block;
}

std::optional<WeightWords> ReadWeightWords(MemorySource& memory, const ClientAddresses& client) {
  uint32_t address = client.Address(ClientValue::Weight);
  if (address == 0) return std::nullopt;
  // Both words come from one read, so they belong together: 0x01900064 gives weight 100 and
  // maximum 400.
  std::optional<uint32_t> words = ReadU32(memory, address);
  if (!words) return std::nullopt;
  return WeightWords{static_cast<uint16_t>(*words & 0xFFFF), static_cast<uint16_t>(*words >> 16)};
}

std::string ClientText(const unsigned char* bytes, size_t size) {
  // Byte 1 is the high byte of the first UTF-16 unit, 0x04 for Cyrillic, while a printable
  // single-byte character there is 32 or more. An odd last byte is dropped by size / 2.
  if (size >= 2 && bytes[1] < 32) return Utf16Text(bytes, size / 2);
  return NameUpToNul(bytes, size);
}

std::optional<std::string> ReadLastMessage(MemorySource& memory, const ClientAddresses& client) {
  std::optional<uint32_t> p = PointerAt(memory, client, ClientValue::LastMessage);
  if (!p) return std::nullopt;
  std::optional<uint32_t> q = ReadU32(memory, *p);
  if (!q) return std::nullopt;
  // The client's text buffer is read in chunks of 16 bytes, as far as they go.
  constexpr size_t kTextBytes = 256, kChunk = 16;
  std::array<unsigned char, kTextBytes> bytes{};
  size_t have = 0;
  // Chunks let a text close to the end of readable memory still be returned. Since 256 is a
  // multiple of 16, the last chunk ends exactly at the buffer's end, and only complete chunks
  // count in have.
  while (have < kTextBytes && ReadAll(memory, uint64_t{*q} + have, bytes.data() + have, kChunk)) {
    have += kChunk;
  }
  if (have == 0) return std::nullopt;
  return ClientText(bytes.data(), have);
}

std::optional<Coordinates> ReadCoordinates(MemorySource& memory, const ClientAddresses& client,
                                           bool versionRule) {
  uint32_t address = client.Address(ClientValue::Coordinates);
  if (address == 0) return std::nullopt;
  unsigned char bytes[12];
  // The table holds the middle number's address, so the read starts 4 bytes earlier: for 1000 it
  // covers 996 to 1007.
  if (!ReadAll(memory, uint64_t{address} - 4, bytes, sizeof bytes)) return std::nullopt;
  int32_t d0 = Take<int32_t>(bytes), d1 = Take<int32_t>(bytes + 4), d2 = Take<int32_t>(bytes + 8);
  if (!(versionRule && client.version == kVersion308)) return Coordinates{d2, d1, d0};
  // Here z comes from a second read, and a version without a target address gives nothing rather
  // than x and y alone.
  uint32_t target = client.Address(ClientValue::Target);
  std::optional<uint32_t> z = target ? ReadU32(memory, target) : std::nullopt;
  if (!z) return std::nullopt;
  return Coordinates{d0, d1, static_cast<int32_t>(*z)};
}

// The number must not be negative, as the cast would make it huge. For kind 5, skill 57 lies at
// 114 + 112 = 226.
size_t SkillOffset(LayoutKind kind, int number) {
  size_t offset = 2 * static_cast<size_t>(number);
  if (kind == 5 && number > 0) offset += 112;
  return offset;
}

uint64_t SkillAddress(const ClientAddresses& client, int number) {
  return client.Address(ClientValue::Skills) + SkillOffset(client.kind, number);
}

std::optional<int32_t> ReadSkill(MemorySource& memory, const ClientAddresses& client, int number) {
  // SkillAddress checks neither the number nor the table address, so both are checked before it is
  // called.
  if (number < 0 || number >= kSkillCount || client.Address(ClientValue::Skills) == 0)
    return std::nullopt;
  std::optional<uint16_t> value = ReadU16(memory, SkillAddress(client, number));
  if (!value) return std::nullopt;
  return static_cast<int16_t>(*value);
}

// Gives 1 when bit 0x40 of the flags is set, otherwise the word at 340 unchanged, which need not
// be 0 or 1. Kind 7 moves both offsets by 4.
std::optional<int64_t> ReadWar(MemorySource& memory, const ClientAddresses& client) {
  std::optional<uint32_t> object = PointerAt(memory, client, ClientValue::HiddenWar);
  if (!object) return std::nullopt;
  uint64_t o = uint64_t{*object} + (client.kind == 7 ? 4 : 0);
  std::optional<uint32_t> flags = ReadU32(memory, o + 156);
  if (!flags) return std::nullopt;
  if (*flags & 0x40) return 1;
  std::optional<uint32_t> mode = ReadU32(memory, o + 340);
  if (!mode) return std::nullopt;
  return *mode;
}

// Tests bit 0x80 of the same flags word that ReadWar starts from; 160 is 156 plus the 4 bytes of
// kind 7.
std::optional<int64_t> ReadHidden(MemorySource& memory, const ClientAddresses& client) {
  std::optional<uint32_t> object = PointerAt(memory, client, ClientValue::HiddenWar);
  if (!object) return std::nullopt;
  std::optional<uint32_t> flags =
      ReadU32(memory, uint64_t{*object} + (client.kind == 7 ? 160 : 156));
  if (!flags) return std::nullopt;
  return (*flags & 0x80) ? 1 : 0;
}

std::optional<int32_t> ReadLastTargetPart(MemorySource& memory, const ClientAddresses& client,
                                          int part) {
  uint32_t address = client.Address(ClientValue::LastTargetXyz);
  if (address == 0 || part < 0 || part > 2) return std::nullopt;
  // Part 2, the z, is read at address + 4.
  std::optional<uint16_t> value = ReadU16(memory, uint64_t{address} + 2 * part);
  if (!value) return std::nullopt;
  return static_cast<int16_t>(*value);
}

std::optional<uint32_t> ReadValue(MemorySource& memory, const ClientAddresses& client,
                                  ClientValue value) {
  uint32_t address = client.Address(value);
  if (address == 0) return std::nullopt;
  return ReadU32(memory, address);
}

std::optional<std::string> ReadConsoleText(MemorySource& memory, const ClientAddresses& client) {
  std::optional<uint32_t> p = PointerAt(memory, client, ClientValue::ConsoleText);
  if (!p) return std::nullopt;
  constexpr size_t kBytes = 516;
  std::array<unsigned char, kBytes> bytes{};
  // The read starts at the length byte, so the text begins at bytes + 4. All 516 bytes must be
  // readable, even for a short text.
  if (!ReadAll(memory, uint64_t{*p} + 8, bytes.data(), kBytes)) return std::nullopt;
  size_t units = std::min<size_t>(bytes[0], (kBytes - 4) / 2);
  return Utf16Text(bytes.data() + 4, units);
}

std::string SpellNameOf(const ClientAddresses& client, int64_t number) {
  // Slots count from 0: with firstSpell 1, number 3 is slot 2. Signed 64-bit arithmetic keeps a
  // number below the first one negative instead of wrapping.
  int64_t slot = number - static_cast<int64_t>(client.firstSpell);
  if (slot < 0) return "";
  return std::string(SpellSlotName(slot));
}

}  // namespace kestrix::client

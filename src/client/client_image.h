#pragma once
// The memory of a client as a version lays it out: the status object, the pointer chains
// and the values at the table's addresses, built from the values a test or an example
// wants the client to show. The simulated desktop takes the blocks as a process's memory;
// the test program that plays a client maps them at the same addresses.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "client/client_reads.h"

namespace kestrix::client {

struct ImageBlock {
  uint64_t address = 0;
  std::string bytes;
};

class ClientImage {
 public:
  // Where the objects the table's pointers lead to are placed: above every address of the
  // table's known versions.
  static constexpr uint64_t kObjects = 0x50000000;

  explicit ClientImage(const ClientAddresses& client);

  // The status block in the version's layout (fields it lacks are left out).
  void SetStatus(const StatusBlock& status);
  void SetLastMessage(const std::string& text, bool utf16);
  // As the version keeps them: x, y and z, or for "3.0.8" x, y with z at the target.
  void SetCoordinates(const Coordinates& at);
  void SetValue(ClientValue value, uint32_t number);
  void SetDirection(uint8_t direction);
  void SetWeightWords(uint16_t weight, uint16_t maximum);
  void SetLastTarget(int16_t x, int16_t y, int16_t z);
  void SetSkill(int number, int16_t tenths);
  // The flags word and the war-mode word of the hidden and war object.
  void SetFlags(uint32_t flags, uint32_t warMode);
  // The console text with its length byte.
  void SetConsoleText(const std::u16string& text);

  // Runs of consecutive bytes, in address order.
  std::vector<ImageBlock> Blocks() const;

 private:
  void Put(uint64_t address, const void* data, size_t size);
  void PutU32(uint64_t address, uint32_t value) { Put(address, &value, 4); }
  void PutU16(uint64_t address, uint16_t value) { Put(address, &value, 2); }

  ClientAddresses client_;
  std::map<uint64_t, unsigned char> bytes_;
};

}  // namespace kestrix::client

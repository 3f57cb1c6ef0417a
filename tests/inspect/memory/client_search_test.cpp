// The custom version's address search over a client laid out at a known version's
// addresses: it must land on that version's own address.
#include "client/client_search.h"

#include <gtest/gtest.h>

#include <cstring>

#include "client_fixture.h"

namespace kestrix::testing {
namespace {

using client::SearchRequest;
using client::SearchTarget;

// The blocks of an image as memory: a read transfers the contiguous part from its start.
class BlocksMemory : public client::MemorySource {
 public:
  explicit BlocksMemory(std::vector<client::ImageBlock> blocks) : blocks_(std::move(blocks)) {}
  size_t Read(uint64_t address, void* buffer, size_t size) override {
    size_t done = 0;
    for (const client::ImageBlock& b : blocks_) {
      const uint64_t at = address + done;
      if (done == size) break;
      if (at < b.address || at >= b.address + b.bytes.size()) continue;
      const size_t n = std::min<size_t>(size - done, b.address + b.bytes.size() - at);
      std::memcpy(static_cast<char*>(buffer) + done, b.bytes.data() + (at - b.address), n);
      done += n;
    }
    return done;
  }

 private:
  std::vector<client::ImageBlock> blocks_;
};

struct Case {
  int version;
  SearchTarget target;
  const char* text;
  bool utf16;
  client::ClientValue wanted;
};

TEST(ClientSearchTest, FindsTheVersionsOwnAddressFromBelowIt) {
  using client::ClientValue;
  const Case cases[] = {
      {17, SearchTarget::StatusName, "Hero", false, ClientValue::StatusObject},  // kind 6
      {0, SearchTarget::StatusName, "ero", false, ClientValue::StatusObject},    // kind 1
      {8, SearchTarget::StatusName, "Hero", false, ClientValue::StatusObject},   // kind 7
      {17, SearchTarget::LastMessage, "a dog", false, ClientValue::LastMessage},
      {17, SearchTarget::LastMessage, "a dog", true, ClientValue::LastMessage},  // UTF-16
  };
  for (const Case& c : cases) {
    const client::ClientAddresses column = client::ClientVersions().Column(c.version);
    BlocksMemory memory(TestClient(c.version, "You see: a dog", c.utf16).Blocks());
    SearchRequest request;
    request.target = c.target;
    request.kind = column.kind;
    request.from = column.Address(c.wanted) - 0x3000;
    request.text = c.text;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> at{0};
    client::SearchResult result = client::SearchClientAddress(memory, request, stop, at);
    EXPECT_TRUE(result.found) << c.version << " " << c.text;
    EXPECT_EQ(result.address, column.Address(c.wanted)) << c.version << " " << c.text;
    EXPECT_EQ(at.load(), result.address);
  }
}

TEST(ClientSearchTest, WithoutAMatchItEndsAtTheEndOrWhenStopped) {
  const client::ClientAddresses column = client::ClientVersions().Column(17);
  BlocksMemory memory(TestClient(17).Blocks());
  SearchRequest request;
  request.kind = column.kind;
  request.from = column.Address(client::ClientValue::StatusObject) - 0x100;
  request.end = request.from + 0x1000;
  request.text = "Nobody";
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> at{0};
  client::SearchResult result = client::SearchClientAddress(memory, request, stop, at);
  EXPECT_FALSE(result.found);
  EXPECT_EQ(result.address, request.end - 1);
  // Past the status address the name is not behind any pointer.
  request.from = column.Address(client::ClientValue::StatusObject) + 1;
  request.text = "Hero";
  EXPECT_FALSE(client::SearchClientAddress(memory, request, stop, at).found);
  // Asked to stop, it ends where it began.
  request.from = column.Address(client::ClientValue::StatusObject) - 0x100;
  stop = true;
  result = client::SearchClientAddress(memory, request, stop, at);
  EXPECT_FALSE(result.found);
  EXPECT_EQ(result.address, request.from);
  // An empty text finds nothing.
  stop = false;
  request.text.clear();
  EXPECT_FALSE(client::SearchClientAddress(memory, request, stop, at).found);
}

}  // namespace
}  // namespace kestrix::testing

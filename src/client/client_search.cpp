#include "client/client_search.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kestrix::client {

namespace {

// Candidates taken from one read of the memory they lie in.
constexpr size_t kCandidatesPerRead = 4096;

// The text at the end of the steps that follow the pointer stored at a candidate.
std::optional<std::string> TextFromPointer(MemorySource& memory, const SearchRequest& request,
                                           uint32_t pointer) {
  uint64_t text = 0;
  if (request.target == SearchTarget::StatusName) {
    std::optional<uint32_t> object = pointer;
    if (request.kind == 1) object = ReadU32(memory, uint64_t{pointer} + 140);
    if (!object) return std::nullopt;
    const uint64_t offset = !IsSecondLayout(request.kind) ? 164 : request.kind == 7 ? 204 : 196;
    text = *object + offset;
  } else {
    std::optional<uint32_t> q = ReadU32(memory, pointer);
    if (!q) return std::nullopt;
    text = *q;
  }
  std::array<unsigned char, kSearchTextBytes> bytes{};
  const size_t got = memory.Read(text, bytes.data(), bytes.size());
  if (got == 0) return std::nullopt;
  return ClientText(bytes.data(), got);
}

bool Matches(MemorySource& memory, const SearchRequest& request, uint32_t pointer) {
  // Nothing lives at address 0: most memory holds zeros, which need no further reads.
  if (pointer == 0) return false;
  std::optional<std::string> text = TextFromPointer(memory, request, pointer);
  return text && text->find(request.text) != std::string::npos;
}

}  // namespace

std::optional<std::string> TextBehind(MemorySource& memory, const SearchRequest& request,
                                      uint64_t candidate) {
  std::optional<uint32_t> pointer = ReadU32(memory, candidate);
  if (!pointer) return std::nullopt;
  return TextFromPointer(memory, request, *pointer);
}

SearchResult SearchClientAddress(MemorySource& memory, const SearchRequest& request,
                                 const std::atomic<bool>& stop, std::atomic<uint64_t>& at) {
  SearchResult result{false, request.from};
  if (request.text.empty()) return result;
  std::array<unsigned char, kCandidatesPerRead + 3> bytes{};
  uint64_t base = request.from;
  while (base < request.end && !stop.load()) {
    at = base;
    result.address = base;
    const size_t got = memory.Read(base, bytes.data(), bytes.size());
    if (got < 4) {
      // No whole pointer starts here; memory may begin again at any byte further on.
      base += std::max<size_t>(got, 1);
      continue;
    }
    const size_t candidates = got - 3;
    for (size_t i = 0; i < candidates && base + i < request.end; ++i) {
      uint32_t pointer = 0;
      std::memcpy(&pointer, bytes.data() + i, 4);
      if (Matches(memory, request, pointer)) {
        at = base + i;
        return SearchResult{true, base + i};
      }
    }
    base += candidates;
  }
  if (base >= request.end && request.end > request.from) result.address = request.end - 1;
  return result;
}

}  // namespace kestrix::client

#pragma once
// Finding a custom client's addresses: from a start address upward, each address is taken
// as the status-object address (or the last-message address), the client's pointer steps
// are followed from it, and the text found at their end is compared with the text the
// user saw in the client (the character's name, a message just shown). A search over
// megabytes runs on a thread of its own; it reports the address it is at and stops when
// asked to.
#include <atomic>
#include <cstdint>
#include <string>

#include "client/client_reads.h"

namespace kestrix::client {

enum class SearchTarget {
  StatusName,   // the name at the start of the status block
  LastMessage,  // the last message line
};

struct SearchRequest {
  SearchTarget target = SearchTarget::StatusName;
  LayoutKind kind = 0;  // the custom family's kind: where the status block lies
  uint64_t from = 0;
  uint64_t end = uint64_t{1} << 32;  // the first address not tried
  std::string text;                  // code page 1251; an empty text finds nothing
};

struct SearchResult {
  bool found = false;
  uint64_t address = 0;  // the address that matched, or the last one tried
};

// How many bytes the text at the end of the pointer steps is compared over.
inline constexpr size_t kSearchTextBytes = 32;

// The text at the end of the pointer steps from one candidate address; nothing when a
// step cannot be read.
std::optional<std::string> TextBehind(MemorySource& memory, const SearchRequest& request,
                                      uint64_t candidate);

// Tries every address from request.from up to request.end, one byte at a time, and stops
// at the first whose text contains the request's text, at the end, or when stop is set.
// at follows the address being tried. Readable memory is taken a few thousand addresses
// at a time; where nothing can be read, the next byte is tried.
SearchResult SearchClientAddress(MemorySource& memory, const SearchRequest& request,
                                 const std::atomic<bool>& stop, std::atomic<uint64_t>& at);

}  // namespace kestrix::client

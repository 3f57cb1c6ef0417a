#pragma once
// The texts the program carries in its sources: the built-in (Russian) messages and the
// English table. Only the message catalog reads them; everyone else asks the catalog.
#include <span>
#include <string_view>

namespace kestrix::detail {

struct MessageText {
  int number;
  std::string_view utf8;
};

std::span<const MessageText> BuiltInMessageTexts();
std::span<const MessageText> EnglishMessageTexts();

}  // namespace kestrix::detail

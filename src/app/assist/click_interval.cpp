/*
 * Reads an interval text into a base and an optional spread, then draws a wait from that pair. An
 * absent spread and a spread of 0 differ: only the absent one returns the base unchanged.
 */
#include "app/assist/click_interval.h"

#include <cctype>

#include "base/numbers.h"

namespace kestrix::assist {
namespace {

bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::optional<ClickInterval> ParseClickInterval(std::string_view text) {
  // Tried first, so "-5" counts as a plain number and is refused.
  if (auto plain = ParseInt64(text)) {
    if (*plain <= 0) return std::nullopt;
    return ClickInterval{*plain, std::nullopt};
  }
  // The leading digits are the base; what follows the separator is the spread.
  size_t baseEnd = 0;
  while (baseEnd < text.size() && IsDigit(text[baseEnd])) ++baseEnd;
  if (baseEnd == 0) return std::nullopt;
  auto base = ParseInt64(text.substr(0, baseEnd));
  // Any run of non-digits separates, so the minus in "1000-500" never makes the spread negative.
  size_t spreadStart = baseEnd;
  while (spreadStart < text.size() && !IsDigit(text[spreadStart])) ++spreadStart;
  std::string_view spreadText = text.substr(spreadStart);
  std::optional<int64_t> spread = spreadText.empty() ? 0 : ParseInt64(spreadText);
  if (!base || !spread || *spread < 0) return std::nullopt;
  return ClickInterval{*base, spread};
}

int64_t DrawInterval(const ClickInterval& interval, RandomSource& random) {
  if (!interval.spread) return interval.base;
  return interval.base + random.Below(*interval.spread) + 1;
}

}  // namespace kestrix::assist

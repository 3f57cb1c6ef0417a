/*
 * Turns the parenthesised parameters of a hint line into settings and text, then into a window
 * rectangle. The raw text is split first, the settings part is read into a request, and the layout
 * combines that request with the measured text size, the work area and any remembered position. A
 * setting of -1 means unset throughout, so the sizing and placing steps choose their own value for
 * it.
 */
#include "engine/hint_layout.h"

#include <array>

#include "base/numbers.h"
#include "base/words.h"

namespace kestrix {

namespace {

constexpr int32_t kWidthPadding = 8;
constexpr int32_t kWidthStep = 16;
constexpr int32_t kHeightPadding = 4;
constexpr int32_t kEdgeGap = 4;

std::string_view TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The "(" that opens the group closed at `close`, nested pairs counted.
std::optional<size_t> MatchingOpen(std::string_view text, size_t close) {
  int depth = 0;
  for (size_t i = close + 1; i-- > 0;) {
    if (text[i] == ')') ++depth;
    if (text[i] == '(' && --depth == 0) return i;
  }
  return std::nullopt;
}

}  // namespace

// The last inner group is the text and what precedes it the settings: "(12 255 (Hi (x)))" gives
// "12 255 " and "Hi (x)". Anything between the two final closing brackets is dropped.
std::optional<HintParts> SplitHintParameters(std::string_view raw) {
  if (raw.size() < 2 || raw.front() != '(' || raw.back() != ')') return std::nullopt;
  std::string_view inner = raw.substr(1, raw.size() - 2);
  size_t close = inner.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::optional<size_t> open = MatchingOpen(inner, close);
  if (!open) return std::nullopt;
  HintParts parts;
  parts.settings = std::string(inner.substr(0, *open));
  parts.text = std::string(TrimBlanks(inner.substr(*open + 1, close - *open - 1)));
  return parts;
}

void ReadHintSettings(std::string_view settings, HintRequest& request) {
  // Counted as the words after the command word of a hint line.
  const std::string line = "hint " + std::string(settings);
  // The array order is the word order on the line; a word that does not parse becomes -1.
  const std::array<int32_t*, 6> fields = {&request.fontSize, &request.fontColour, &request.left,
                                          &request.top,      &request.width,      &request.height};
  for (size_t i = 0; i < fields.size(); ++i) {
    *fields[i] = ParseInt32(RawWord(line, static_cast<int>(i) + 1).text).value_or(-1);
  }
}

HintSize HintWindowSize(int32_t textWidth, int32_t textHeight, const HintRequest& request) {
  HintSize size;
  size.width = textWidth + kWidthPadding;
  // Rounds up to a multiple of 16: text 100 wide gives 108, then 112. An explicit width, even 0,
  // replaces this unrounded.
  if (size.width % kWidthStep != 0) size.width = (size.width / kWidthStep + 1) * kWidthStep;
  size.height = textHeight + kHeightPadding;
  if (request.width >= 0) size.width = request.width;
  if (request.height >= 0) size.height = request.height;
  return size;
}

platform::Rect LayoutHintWindow(int32_t textWidth, int32_t textHeight, const HintRequest& request,
                                const platform::Rect& workArea, const HintMoveMemory& memory) {
  HintSize size = HintWindowSize(textWidth, textHeight, request);
  platform::Point origin{request.left, request.top};
  // Only exactly -1 selects the right edge; other negatives are real coordinates. With right 1920
  // and width 112, x is 1804.
  if (origin.x == -1) origin.x = workArea.right - size.width - kEdgeGap;
  if (origin.y == -1) origin.y = workArea.bottom - size.height - kEdgeGap;
  // A kept position overrides even explicit coordinates, but the size is still the new one.
  if (memory.Kept()) origin = *memory.Kept();
  return {origin.x, origin.y, origin.x + size.width, origin.y + size.height};
}

}  // namespace kestrix

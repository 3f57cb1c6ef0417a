#pragma once
// The hint command's parameters and the geometry of a runner's hint window, without any
// toolkit: the interface's hint window measures the text and asks these functions where
// and how large to be.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace kestrix {

// One hint as the runner hands it to the interface. -1 in a number: the font size or
// colour stays as it is; left and top go to the bottom-right corner of the work area;
// width and height come from the text.
struct HintRequest {
  std::string text;  // line breaks already CR LF
  int32_t fontSize = -1;
  int32_t fontColour = -1;
  int32_t left = -1;
  int32_t top = -1;
  int32_t width = -1;
  int32_t height = -1;
};

// The parenthesised form "(settings (text))": the text of the last parenthesised group
// (trimmed of blanks) and the settings before it. Nothing when the parameters are not
// wholly enclosed in parentheses or hold no complete group.
struct HintParts {
  std::string settings;
  std::string text;
};
std::optional<HintParts> SplitHintParameters(std::string_view raw);

// Reads font size, font colour, left, top, width and height, in order, from the words
// of the (evaluated) settings; each is -1 when missing or not a whole number.
void ReadHintSettings(std::string_view settings, HintRequest& request);

// The window's size for a text measured at textWidth x textHeight: 8 pixels wider,
// rounded up to a multiple of 16, and 4 pixels higher; a requested width or height of 0
// or more replaces the measured one.
struct HintSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const HintSize&) const = default;
};
HintSize HintWindowSize(int32_t textWidth, int32_t textHeight, const HintRequest& request);

// The user's drag of a hint window; later hints of the same window stay where it was
// dragged. Only the user's moves count, not the window placing itself.
class HintMoveMemory {
 public:
  void UserMoved(platform::Point topLeft) { kept_ = topLeft; }
  const std::optional<platform::Point>& Kept() const { return kept_; }

 private:
  std::optional<platform::Point> kept_;
};

// The window's bounds on the screen: a requested left or top of -1 puts the window 4
// pixels inside the work area's right or bottom edge; a window the user moved keeps its
// left and top.
platform::Rect LayoutHintWindow(int32_t textWidth, int32_t textHeight, const HintRequest& request,
                                const platform::Rect& workArea, const HintMoveMemory& memory);

}  // namespace kestrix

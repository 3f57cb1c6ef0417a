/*
 * Builds the strings shown for or inserted from points, colours and keys, and reads the screen
 * colour some of them need. Colours travel as one number with red in the low byte;
 * ReadScreenColour produces it, and ColourCaption formats it alike for the button and the window
 * caption. Apart from the desktop queries the functions depend on their arguments and the message
 * catalogue alone.
 */
#include "window/binding_texts.h"

#include <cctype>
#include <cstdio>

#include "base/message_catalog.h"
#include "base/numbers.h"

namespace kestrix::window {

namespace {

constexpr int kKeyNotChosenMessage = 414;

// The digit count is a minimum, filled with zeros: 10 with two digits gives "0A". The buffer has
// room for the eight digits a 32-bit value can need.
std::string Hex(uint32_t value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

std::string ColourCaption(uint32_t colour, bool showHex) {
  return showHex ? "0x" + Hex(colour, 6) : std::to_string(colour);
}

}  // namespace

std::string PointText(platform::Point point) {
  return std::to_string(point.x) + ", " + std::to_string(point.y);
}

// Splits at the first comma, and both halves must be whole numbers, or there is no point at all.
std::optional<platform::Point> ParsePointText(std::string_view text) {
  size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::optional<int32_t> x = ParseInt32(text.substr(0, comma));
  std::optional<int32_t> y = ParseInt32(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return platform::Point{*x, *y};
}

// Some screens answer a single-pixel query with 0 where they compose the picture
// elsewhere; a copy of that one pixel then shows what the user sees.
uint32_t ReadScreenColour(platform::Desktop& desktop, platform::Point screen) {
  // A failed query and a truly black pixel both arrive as 0, so either one leads to the copy
  // below.
  uint32_t colour = desktop.ScreenPixel(screen).value_or(0);
  if (colour != 0) return colour;
  platform::Image image;
  platform::Rect one{screen.x, screen.y, screen.x + 1, screen.y + 1};
  if (!desktop.CaptureScreen(one, image) || image.pixels.empty()) return 0;
  return platform::BgraToColor(image.pixels.front());
}

ColourTexts DescribeColour(uint32_t colour, bool showHex) {
  // For 0x102030 red is 48, green 32 and blue 16. The hint lists them in that order, while the
  // hexadecimal caption reads "0x102030" with blue first.
  const uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
  ColourTexts texts;
  texts.caption = ColourCaption(colour, showHex);
  texts.hint = "rgb- " + std::to_string(red) + " " + std::to_string(green) + " " +
               std::to_string(blue) + "\r\n        " + Hex(red, 2) + "  " + Hex(green, 2) + "  " +
               Hex(blue, 2);
  return texts;
}

// Only an absolute point gets the suffix: "10, 20" becomes "10, 20 abs", and for the other sources
// the text ends with the blank.
std::string InsertionText(InsertSource source, std::string_view caption) {
  std::string text(caption);
  text += " ";
  if (source == InsertSource::AbsolutePoint) text += "abs";
  return text;
}

std::string ColourHexInsertion(uint32_t colour) {
  return "0x" + Hex(colour, 8) + " ";
}

KeyInsertion KeyInsertionText(std::string_view keyName) {
  if (keyName.empty()) return {"", MessageCatalog::Text(kKeyNotChosenMessage)};
  return {"{" + std::string(keyName) + "} ", ""};
}

std::vector<std::string> KeyListNames(const std::vector<std::string>& keyNames) {
  std::vector<std::string> listed;
  for (const std::string& name : keyNames) {
    // The cast matters because isalnum is undefined for negative values, which bytes above 127 can
    // be as plain char. Longer names such as "F1" stay listed.
    bool letterOrDigit = name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])) != 0;
    if (!letterOrDigit) listed.push_back(name);
  }
  return listed;
}

// Relative coordinates here are those of whatever window is under the cursor, not of a
// script's work window: the caption helps to find points in any window.
std::string CaptionCoordinatesText(platform::Desktop& desktop, CaptionCoordinates mode,
                                   bool showHex) {
  if (mode == CaptionCoordinates::Off) return "";
  const platform::Point cursor = desktop.GetCursorPos();
  // Only this copy is converted to client coordinates; the colour below needs the cursor in screen
  // coordinates. A relative result looks like "r.12,34  255".
  platform::Point shown = cursor;
  if (mode == CaptionCoordinates::Relative) {
    desktop.ScreenToClient(desktop.WindowFromPoint(cursor), shown);
  }
  const uint32_t colour = ReadScreenColour(desktop, cursor);
  return std::string(mode == CaptionCoordinates::Relative ? "r." : "a.") + std::to_string(shown.x) +
         "," + std::to_string(shown.y) + "  " + ColourCaption(colour, showHex);
}

}  // namespace kestrix::window

#include "platform/x11/keymap.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <array>
#include <map>
#include <string_view>

#include "base/cp1251.h"

namespace kestrix::x11 {

namespace {

struct VkSym {
  uint32_t vk;
  KeySym sym;
};

// Keys other than letters, digits, function keys and the keypad's digits.
constexpr VkSym kVkSyms[] = {
    {0x08, XK_BackSpace},    {0x09, XK_Tab},         {0x0C, XK_Clear},
    {0x0D, XK_Return},       {0x10, XK_Shift_L},     {0x11, XK_Control_L},
    {0x12, XK_Alt_L},        {0x13, XK_Pause},       {0x14, XK_Caps_Lock},
    {0x1B, XK_Escape},       {0x20, XK_space},       {0x21, XK_Prior},
    {0x22, XK_Next},         {0x23, XK_End},         {0x24, XK_Home},
    {0x25, XK_Left},         {0x26, XK_Up},          {0x27, XK_Right},
    {0x28, XK_Down},         {0x2C, XK_Print},       {0x2D, XK_Insert},
    {0x2E, XK_Delete},       {0x5B, XK_Super_L},     {0x5C, XK_Super_R},
    {0x5D, XK_Menu},         {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},
    {0x6C, XK_KP_Separator}, {0x6D, XK_KP_Subtract}, {0x6E, XK_KP_Decimal},
    {0x6F, XK_KP_Divide},    {0x90, XK_Num_Lock},    {0x91, XK_Scroll_Lock},
    {0xA0, XK_Shift_L},      {0xA1, XK_Shift_R},     {0xA2, XK_Control_L},
    {0xA3, XK_Control_R},    {0xA4, XK_Alt_L},       {0xA5, XK_Alt_R},
    {0xBA, XK_semicolon},    {0xBB, XK_equal},       {0xBC, XK_comma},
    {0xBD, XK_minus},        {0xBE, XK_period},      {0xBF, XK_slash},
    {0xC0, XK_grave},        {0xDB, XK_bracketleft}, {0xDC, XK_backslash},
    {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},  {0xE2, XK_less},
};

// The Cyrillic keysyms 0x6a1 to 0x6ff in order, as Unicode characters.
constexpr std::array<uint16_t, 95> kCyrillic = {
    0x0452, 0x0453, 0x0451, 0x0454, 0x0455, 0x0456, 0x0457, 0x0458, 0x0459, 0x045A, 0x045B, 0x045C,
    0x0491, 0x045E, 0x045F, 0x2116, 0x0402, 0x0403, 0x0401, 0x0404, 0x0405, 0x0406, 0x0407, 0x0408,
    0x0409, 0x040A, 0x040B, 0x040C, 0x0490, 0x040E, 0x040F, 0x044E, 0x0430, 0x0431, 0x0446, 0x0434,
    0x0435, 0x0444, 0x0433, 0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432, 0x044C, 0x044B, 0x0437, 0x0448, 0x044D,
    0x0449, 0x0447, 0x044A, 0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413, 0x0425,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x042F, 0x0420, 0x0421, 0x0422,
    0x0423, 0x0416, 0x0412, 0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A};

uint32_t DecodeUtf8(std::string_view s) {
  if (s.empty()) return 0;
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(s[i])); };
  if (b(0) < 0x80) return b(0);
  if ((b(0) & 0xE0) == 0xC0 && s.size() >= 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if ((b(0) & 0xF0) == 0xE0 && s.size() >= 3) {
    return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  }
  return 0;
}

std::string EncodeUtf8(uint32_t ucs) {
  std::string out;
  if (ucs < 0x80) {
    out += static_cast<char>(ucs);
  } else if (ucs < 0x800) {
    out += static_cast<char>(0xC0 | (ucs >> 6));
    out += static_cast<char>(0x80 | (ucs & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (ucs >> 12));
    out += static_cast<char>(0x80 | ((ucs >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ucs & 0x3F));
  }
  return out;
}

std::optional<KeyPlace> FindInGroup(Display* display, XkbDescPtr xkb, uint32_t ucs, int group) {
  for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
    if (group >= XkbKeyNumGroups(xkb, code)) continue;
    int levels = XkbKeyGroupWidth(xkb, code, group);
    for (int level = 0; level < levels && level < 2; ++level) {
      KeySym sym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), group, level);
      if (sym != NoSymbol && KeySymToUcs(sym) == ucs) {
        return KeyPlace{static_cast<KeyCode>(code), group, level == 1};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

KeySym VkToKeySym(uint32_t vk, bool extended) {
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
  if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
  if (extended && vk == 0x0D) return XK_KP_Enter;
  if (extended && vk == 0x11) return XK_Control_R;
  if (extended && vk == 0x12) return XK_Alt_R;
  for (const VkSym& entry : kVkSyms) {
    if (entry.vk == vk) return entry.sym;
  }
  return NoSymbol;
}

uint32_t KeySymToVk(KeySym sym) {
  if (sym >= XK_a && sym <= XK_z) return 'A' + static_cast<uint32_t>(sym - XK_a);
  if (sym >= XK_A && sym <= XK_Z) return 'A' + static_cast<uint32_t>(sym - XK_A);
  if (sym >= XK_0 && sym <= XK_9) return '0' + static_cast<uint32_t>(sym - XK_0);
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return 0x60 + static_cast<uint32_t>(sym - XK_KP_0);
  if (sym >= XK_F1 && sym <= XK_F24) return 0x70 + static_cast<uint32_t>(sym - XK_F1);
  if (sym == XK_KP_Enter) return 0x0D;
  // The generic Shift, Ctrl and Alt come first in the table.
  for (const VkSym& entry : kVkSyms) {
    if (entry.sym == sym) return entry.vk;
  }
  return 0;
}

uint32_t KeySymToUcs(KeySym sym) {
  if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF))
    return static_cast<uint32_t>(sym);
  if (sym >= 0x6A1 && sym <= 0x6FF) return kCyrillic[sym - 0x6A1];
  if (sym >= 0x1000100 && sym <= 0x110FFFF) return static_cast<uint32_t>(sym - 0x1000000);
  return 0;
}

uint32_t Cp1251ToUcs(unsigned char c) {
  uint32_t ucs = DecodeUtf8(Cp1251ToUtf8(std::string(1, static_cast<char>(c))));
  return ucs == 0xFFFD ? 0 : ucs;
}

std::optional<char> UcsToCp1251(uint32_t ucs) {
  if (ucs == 0) return std::nullopt;
  std::string text = Utf8ToCp1251(EncodeUtf8(ucs));
  if (text.size() != 1 || (text[0] == '?' && ucs != '?')) return std::nullopt;
  return text[0];
}

std::optional<KeyPlace> FindCharKey(Display* display, uint32_t ucs, int activeGroup) {
  if (ucs == 0) return std::nullopt;
  XkbDescPtr xkb = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
  if (!xkb) return std::nullopt;
  std::optional<KeyPlace> place = FindInGroup(display, xkb, ucs, activeGroup);
  for (int group = 0; !place && group < XkbNumKbdGroups; ++group) {
    if (group != activeGroup) place = FindInGroup(display, xkb, ucs, group);
  }
  XkbFreeKeyboard(xkb, 0, True);
  return place;
}

std::string LayoutIdOfXkbName(const std::string& name) {
  static const std::map<std::string, std::string> kIds = {
      {"us", "00000409"}, {"gb", "00000809"}, {"ru", "00000419"}, {"ua", "00000422"},
      {"by", "00000423"}, {"de", "00000407"}, {"fr", "0000040C"}, {"pt", "00000816"},
      {"br", "00000416"}, {"es", "0000040A"}, {"it", "00000410"}, {"pl", "00000415"},
      {"cz", "00000405"}, {"kz", "0000043F"}, {"bg", "00000402"}, {"rs", "00000C1A"},
  };
  std::string base = name.substr(0, name.find_first_of("(:"));
  auto it = kIds.find(base);
  return it == kIds.end() ? std::string() : it->second;
}

}  // namespace kestrix::x11

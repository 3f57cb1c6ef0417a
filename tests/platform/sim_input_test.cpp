// System input of the simulated desktop: cursor, key and button state, layouts and the
// character-to-key tables.
#include <gtest/gtest.h>

#include "sim_test_support.h"

namespace kestrix::sim {
namespace {

using platform::Point;
using testing::Load;

// The mouse and keyboard flags overlap: 0x0001 is kMove for MouseEvent but kExtended for KeyEvent,
// and 0x0002 is kLeftDown or kKeyUp. Each constant is meaningful only with its own call.
constexpr uint32_t kMove = 0x0001, kLeftDown = 0x0002, kLeftUp = 0x0004, kRightDown = 0x0008;
constexpr uint32_t kAbsolute = 0x8000, kKeyUp = 0x0002, kExtended = 0x0001;
constexpr int kShift = 0x10, kControl = 0x11, kLShift = 0xA0, kRShift = 0xA1, kRControl = 0xA3;

// A held key sets the top bit of the 16-bit state, which makes the signed value negative: 0x8000
// reads as -32768.
bool Down(SimDesktop& d, int vk) {
  return d.GetAsyncKeyState(vk) < 0;
}

// The screen size and cursor position set here are what the expected coordinates in the tests are
// worked out from.
class SimInputTest : public ::testing::Test {
 protected:
  SimDesktop d{Load(R"({"screen": {"width": 800, "height": 600}, "cursor": {"x": 10, "y": 20}})")};
};

TEST_F(SimInputTest, CursorStartsWhereTheScenarioSaysAndStaysOnTheScreen) {
  EXPECT_EQ(d.GetCursorPos(), (Point{10, 20}));
  ASSERT_TRUE(d.SetCursorPos(300, 200));
  EXPECT_EQ(d.GetCursorPos(), (Point{300, 200}));
  // Each axis is clamped on its own, and the call still succeeds: x goes from -50 to 0, y from
  // 5000 to 599, the last row of a 600-pixel screen.
  ASSERT_TRUE(d.SetCursorPos(-50, 5000));
  EXPECT_EQ(d.GetCursorPos(), (Point{0, 599}));
}

TEST_F(SimInputTest, MouseEventsMoveTheCursorAndHoldButtons) {
  // 32768 is half of the absolute range and gives x = 400 of 800; 16384 is a quarter and gives y =
  // 150 of 600.
  d.MouseEvent(kMove | kAbsolute, 32768, 16384, 0);
  EXPECT_EQ(d.GetCursorPos(), (Point{400, 150})) << "absolute: 0 to 65535 across the screen";
  // Without kAbsolute the same arguments are offsets from the current position: 400 - 10 and 150 +
  // 5.
  d.MouseEvent(kMove, -10, 5, 0);
  EXPECT_EQ(d.GetCursorPos(), (Point{390, 155}));
  d.MouseEvent(kLeftDown | kRightDown, 0, 0, 0);
  EXPECT_EQ(d.GetCursorPos(), (Point{390, 155})) << "no move flag, no move";
  EXPECT_TRUE(Down(d, 0x01));
  EXPECT_TRUE(Down(d, 0x02));
  d.MouseEvent(kLeftUp, 0, 0, 0);
  EXPECT_FALSE(Down(d, 0x01));
  EXPECT_TRUE(Down(d, 0x02));
}

TEST_F(SimInputTest, KeyEventsHoldKeysAndModifierSides) {
  d.KeyEvent('A', 0x1E, 0);
  EXPECT_TRUE(Down(d, 'A'));
  EXPECT_EQ(d.GetAsyncKeyState('A'), static_cast<int16_t>(0x8000));
  d.KeyEvent('A', 0x1E, kKeyUp);
  // The state must be exactly 0 after release, so no low bit remains to tell of an earlier press.
  EXPECT_EQ(d.GetAsyncKeyState('A'), 0);

  d.KeyEvent(kRShift, 0x36, 0);
  EXPECT_TRUE(Down(d, kShift)) << "generic Shift is down while a side is";
  EXPECT_TRUE(Down(d, kRShift));
  EXPECT_FALSE(Down(d, kLShift));
  d.KeyEvent(kRShift, 0x36, kKeyUp);
  EXPECT_FALSE(Down(d, kShift));

  // A generic modifier code is resolved to a side. For Shift the scan code decides, 0x2A being
  // left and 0x36 right; both Ctrl keys share 0x1D, so there the extended flag has to decide.
  d.KeyEvent(kShift, 0x2A, 0);
  EXPECT_TRUE(Down(d, kLShift)) << "generic Shift with the left scan code";
  d.KeyEvent(kShift, 0x2A, kKeyUp);
  d.KeyEvent(kControl, 0x1D, kExtended);
  EXPECT_TRUE(Down(d, kRControl)) << "extended Ctrl is the right one";
  EXPECT_TRUE(Down(d, kControl));

  d.KeyEvent(0, 0x30, 0x0008);  // by scan code only: B
  EXPECT_TRUE(Down(d, 'B'));
  EXPECT_EQ(d.GetAsyncKeyState(0), 0);
  // Codes outside the key table, such as 300, read as not pressed.
  EXPECT_EQ(d.GetAsyncKeyState(300), 0);
}

TEST_F(SimInputTest, HeldKeysOfTheUser) {
  ASSERT_TRUE(d.SetKeyHeld(0x70, true));
  EXPECT_TRUE(Down(d, 0x70));
  ASSERT_TRUE(d.SetKeyHeld(0x70, false));
  EXPECT_FALSE(Down(d, 0x70));
  // Key codes end at 255, so 256 is refused.
  EXPECT_FALSE(d.SetKeyHeld(256, true));
}

TEST_F(SimInputTest, LayoutsAreEightHexDigits) {
  EXPECT_EQ(d.ActiveLayout(), "00000409");
  ASSERT_TRUE(d.ActivateLayout("0000041a"));
  // The name is stored in upper case whatever case was passed in. The refused names below, one too
  // short and one with a non-hex letter, leave it unchanged.
  EXPECT_EQ(d.ActiveLayout(), "0000041A");
  EXPECT_FALSE(d.ActivateLayout("419"));
  EXPECT_FALSE(d.ActivateLayout("0000041G"));
  EXPECT_EQ(d.ActiveLayout(), "0000041A");
}

// One character and the result expected under each layout. The low byte is the virtual key and the
// high byte the modifiers, 1 for Shift and 2 for Ctrl: 0x15A is Shift with 0x5A, and 0x241 is Ctrl
// with 0x41. -1 means that the layout has no key for the character.
struct KeyScanCase {
  char c;
  int16_t us;
  int16_t ru;
};

TEST_F(SimInputTest, VkKeyScanUnderUsAndRussianLayouts) {
  // Characters above 0x7F are bytes of code page 1251. The US loop has to run before the layout is
  // switched, since both loops use this table on the same desktop.
  const KeyScanCase cases[] = {
      {'a', 0x41, -1},     {'Z', 0x15A, -1},    {'1', 0x31, 0x31},    {'!', 0x131, 0x131},
      {'@', 0x132, -1},    {'"', 0x1DE, 0x132}, {'?', 0x1BF, 0x137},  {'.', 0xBE, 0xBF},
      {',', 0xBC, 0x1BF},  {'/', 0xBF, 0x1DC},  {';', 0xBA, 0x134},   {'[', 0xDB, -1},
      {' ', 0x20, 0x20},   {'\r', 0x0D, 0x0D},  {'\n', 0x20D, 0x20D}, {'\x01', 0x241, 0x241},
      {'\xE9', -1, 0x51},  {'\xC9', -1, 0x151},                       // й Й
      {'\xFE', -1, 0xBE},  {'\xB8', -1, 0xC0},  {'\xA8', -1, 0x1C0},  // ю ё Ё
      {'\xB9', -1, 0x133}, {'\x98', -1, -1},                          // № and unassigned
  };
  for (const KeyScanCase& c : cases) {
    // The cast through unsigned char prints such bytes as 128 to 255; a signed char would show
    // them as negative numbers.
    EXPECT_EQ(d.VkKeyScan(c.c), c.us) << "US " << int(static_cast<unsigned char>(c.c));
  }
  ASSERT_TRUE(d.ActivateLayout("00000419"));
  for (const KeyScanCase& c : cases) {
    EXPECT_EQ(d.VkKeyScan(c.c), c.ru) << "RU " << int(static_cast<unsigned char>(c.c));
  }
}

TEST_F(SimInputTest, MapVirtualKeyBetweenKeysScanCodesAndCharacters) {
  struct Case {
    uint32_t code, type, expected;
  };
  // Type 0 maps key to scan code, 1 scan code to key, 2 key to character, and 3 scan code to a key
  // with its side. Thus 0x36 gives the generic 0x10 under type 1 but 0xA1 under type 3. Unknown
  // input gives 0; 0x141 must not be cut to its low byte, which would be 'A'.
  const Case us[] = {
      {'A', 0, 0x1E},  {0x1E, 1, 'A'},  {'A', 2, 'A'},   {'1', 0, 0x02},  {'0', 0, 0x0B},
      {0x0D, 0, 0x1C}, {0x20, 0, 0x39}, {0x25, 0, 0x4B}, {0x4B, 1, 0x25}, {0x70, 0, 0x3B},
      {0x7B, 0, 0x58}, {0x10, 0, 0x2A}, {0xA1, 0, 0x36}, {0x36, 1, 0x10}, {0x36, 3, 0xA1},
      {0x1D, 3, 0xA2}, {0xBF, 2, '/'},  {0xBA, 2, ';'},  {0x0D, 2, '\r'}, {0x65, 2, '5'},
      {0x10, 2, 0},    {0xFF, 0, 0},    {0x141, 0, 0},   {'A', 4, 0},
  };
  for (const Case& c : us) {
    EXPECT_EQ(d.MapVirtualKey(c.code, c.type), c.expected) << c.code << " type " << c.type;
  }
  ASSERT_TRUE(d.ActivateLayout("00000419"));
  // 0xC9 is the capital letter in code page 1251: type 2 gives capitals for letter keys, as 'A'
  // does under the US layout.
  EXPECT_EQ(d.MapVirtualKey('Q', 2), 0xC9u) << "Й";
  EXPECT_EQ(d.MapVirtualKey(0xBF, 2), static_cast<uint32_t>('.'));
  EXPECT_EQ(d.MapVirtualKey('Q', 0), 0x10u) << "scan codes do not depend on the layout";
}

}  // namespace
}  // namespace kestrix::sim

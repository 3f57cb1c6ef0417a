#include "inspect/picture_files.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kestrix::inspect {
namespace {

const std::string kFixtures = KESTRIX_FIXTURES;

// Top row red, green, blue; bottom row white, grey, black (see make-bmp-fixtures.py).
const std::vector<uint32_t> kPrimariesOverGreys = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                                   0xFFFFFFFF, 0xFF808080, 0xFF000000};

TEST(BmpReaderTest, FixturesDecodeRowsTopToBottomAsOpaqueBgra) {
  for (const char* name :
       {"primaries-over-greys-3x2-24bit.bmp", "primaries-over-greys-3x2-32bit-top-down.bmp"}) {
    PictureResult r = ReadPictureFile(kFixtures + "/" + name);
    ASSERT_TRUE(r.ok) << name << ": " << r.error;
    EXPECT_EQ(r.image.width, 3) << name;
    EXPECT_EQ(r.image.height, 2) << name;
    EXPECT_EQ(r.image.pixels, kPrimariesOverGreys) << name;
  }
}

TEST(BmpReaderTest, HeaderThatPromisesMorePixelsThanTheFileHoldsIsRefused) {
  PictureResult r = ReadPictureFile(kFixtures + "/truncated-claims-16384x16384.bmp");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("truncated"), std::string::npos) << r.error;
  EXPECT_TRUE(r.image.pixels.empty());
}

TEST(BmpReaderTest, MissingFileNamesIt) {
  PictureResult r = ReadPictureFile(kFixtures + "/no-such-picture.bmp");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("no-such-picture.bmp"), std::string::npos) << r.error;
}

// A valid 1x1 24-bit file whose header fields the cases below spoil one at a time.
std::string OnePixelBmp() {
  std::string b(58, '\0');
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put(2, 58, 4), put(10, 54, 4), put(14, 40, 4), put(18, 1, 4), put(22, 1, 4);
  put(26, 1, 2), put(28, 24, 2), put(30, 0, 4);
  b[54] = 0x30, b[55] = 0x20, b[56] = 0x10;  // blue, green, red
  return b;
}

std::string With(size_t at, uint32_t v, int n) {
  std::string b = OnePixelBmp();
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  return b;
}

TEST(BmpReaderTest, OnePixelBaseIsValid) {
  PictureResult r = DecodeBmp(OnePixelBmp());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.image.pixels, std::vector<uint32_t>{0xFF102030});
}

TEST(BmpReaderTest, UnsupportedOrLyingHeadersAreRefusedWithAReason) {
  struct Case {
    std::string bytes;
    const char* fragment;
  };
  const Case cases[] = {
      {OnePixelBmp().substr(0, 30), "too short"},
      {With(0, 'X', 1), "signature"},
      {With(14, 12, 4), "unsupported BMP header"},
      {With(28, 8, 2), "depth 8"},
      {With(30, 1, 4), "compressed"},
      {With(26, 2, 2), "planes"},
      {With(18, 0, 4), "no pixels"},
      {With(18, static_cast<uint32_t>(-1), 4), "no pixels"},
      {With(18, 16385, 4), "limit"},
      {With(22, static_cast<uint32_t>(-16385), 4), "limit"},
      {With(18, 2, 4), "truncated"},     // the second pixel's row would run past the end
      {With(10, 1000, 4), "truncated"},  // pixel data offset beyond the file
  };
  for (const Case& c : cases) {
    PictureResult r = DecodeBmp(c.bytes);
    EXPECT_FALSE(r.ok) << c.fragment;
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.fragment << " / " << r.error;
  }
}

}  // namespace
}  // namespace kestrix::inspect

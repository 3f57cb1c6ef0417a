/*
 * Decodes small pictures from fixture files and from strings built in memory, and checks the exact
 * pixels or the reason for a refusal. The first half deals with BMP alone; the second goes through
 * the decoder that accepts BMP, PNG and JPEG. Most refusal cases start from a valid file and spoil
 * one part of it, and they look for a fragment of the error text, so that a file refused for a
 * different reason fails the test. Expected pixels are 0xAARRGGBB with alpha at 0xFF.
 */
#include "platform/picture/picture_files.h"

#include <gtest/gtest.h>

#include <cstring>

#include "test_jpeg.h"

namespace kestrix::inspect {
namespace {

const std::string kFixtures = KESTRIX_FIXTURES;

// Top row red, green, blue; bottom row white, grey, black (see make-bmp-fixtures.py).
const std::vector<uint32_t> kPrimariesOverGreys = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                                   0xFFFFFFFF, 0xFF808080, 0xFF000000};

// Three 24-bit pixels take 9 bytes and BMP pads each row to 12, so a reader that forgot the
// padding would get the second row wrong.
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

// A side of 16384 is just inside the limit that 16385 breaks further down, so the refusal has to
// come from the missing pixel data.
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
  // 14 bytes of file header, 40 of info header and one 3-byte pixel padded to a 4-byte row make
  // 58.
  std::string b(58, '\0');
  // Stores the low n bytes of v, lowest first: put(10, 54, 4) writes 36 00 00 00 in hex.
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  // File size, offset of the pixel data (14 + 40 = 54), info header size, width and height.
  put(2, 58, 4), put(10, 54, 4), put(14, 40, 4), put(18, 1, 4), put(22, 1, 4);
  // Planes, bits per pixel and compression, where 0 means none.
  put(26, 1, 2), put(28, 24, 2), put(30, 0, 4);
  b[54] = 0x30, b[55] = 0x20, b[56] = 0x10;  // blue, green, red
  return b;
}

// Overwrites one little-endian field in a fresh copy, so the cases don't affect each other.
std::string With(size_t at, uint32_t v, int n) {
  std::string b = OnePixelBmp();
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  return b;
}

// Shows that the base file decodes, so each refusal below is due to the spoiled field.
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
  // A negative height marks rows stored top to bottom, so -16385 is measured by its magnitude,
  // while a negative width counts as no pixels. A width of 2 needs a row of 6 bytes padded to 8,
  // ending at 62 in a file of 58.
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

namespace kestrix::testing {
namespace {

using inspect::DecodeJpeg;
using inspect::DecodePicture;
using inspect::PictureResult;
using inspect::ReadPictureFile;

const std::string kFixtures = KESTRIX_FIXTURES;

uint32_t Channel(uint32_t pixel, int shift) {
  return (pixel >> shift) & 0xFF;
}

// Compares blue, green and red and leaves alpha out; callers check that themselves.
bool Near(uint32_t a, uint32_t b, uint32_t tolerance) {
  for (int shift : {0, 8, 16}) {
    uint32_t x = Channel(a, shift), y = Channel(b, shift);
    // Takes the smaller from the larger, because an unsigned difference below zero would wrap to a
    // huge number.
    if ((x > y ? x - y : y - x) > tolerance) return false;
  }
  return true;
}

TEST(PictureFilesTest, BmpAndPngOfOnePictureDecodeAlike) {
  PictureResult bmp = ReadPictureFile(kFixtures + "/cross-9x9-red-centre-on-white.bmp");
  PictureResult png = ReadPictureFile(kFixtures + "/cross-9x9-red-centre-on-white.png");
  ASSERT_TRUE(bmp.ok) << bmp.error;
  ASSERT_TRUE(png.ok) << png.error;
  EXPECT_EQ(png.image.width, 9);
  EXPECT_EQ(png.image.height, 9);
  EXPECT_EQ(png.image.pixels, bmp.image.pixels);
  EXPECT_EQ(png.image.At(4, 4), 0xFFFF0000u);
  EXPECT_EQ(png.image.At(4, 0), 0xFF0000FFu);
  EXPECT_EQ(png.image.At(0, 0), 0xFFFFFFFFu);
}

TEST(PictureFilesTest, JpegBlocksOfOneColourComeBackNearlyExact) {
  // Each 8 x 8 square of one colour fills exactly one JPEG block, so hardly anything is lost but
  // rounding, which the tolerance of 2 allows for.
  platform::Image blocks = FourBlocks();
  PictureResult r = DecodePicture(EncodeJpeg(blocks, 100));
  ASSERT_TRUE(r.ok) << r.error;
  // Fatal, because the loop indexes both vectors by the same i.
  ASSERT_EQ(r.image.pixels.size(), blocks.pixels.size());
  for (size_t i = 0; i < blocks.pixels.size(); ++i) {
    EXPECT_TRUE(Near(r.image.pixels[i], blocks.pixels[i], 2))
        << i << ": " << std::hex << r.image.pixels[i];
    EXPECT_EQ(r.image.pixels[i] >> 24, 0xFFu) << i;
  }
}

// The frame header's height and width (after the marker, its length and the precision).
std::string WithJpegSize(std::string jpeg, uint16_t width, uint16_t height) {
  // Finds the baseline frame marker. Two bytes of marker, two of length and one of precision put
  // the height at +5 and the width at +7, both high byte first: 60000 is EA 60.
  size_t sof = jpeg.find("\xff\xc0");
  EXPECT_NE(sof, std::string::npos);
  jpeg[sof + 5] = static_cast<char>(height >> 8), jpeg[sof + 6] = static_cast<char>(height);
  jpeg[sof + 7] = static_cast<char>(width >> 8), jpeg[sof + 8] = static_cast<char>(width);
  return jpeg;
}

TEST(PictureFilesTest, DamagedOrOversizedFilesAreRefusedWithAReason) {
  const std::string jpeg = EncodeJpeg(FourBlocks(), 90);
  const std::pair<std::string, const char*> cases[] = {
      {jpeg.substr(0, jpeg.size() / 2), "JPEG"},
      {WithJpegSize(jpeg, 60000, 60000), "limit"},  // refused before any allocation
      {WithJpegSize(jpeg, 16000, 16000), "limit"},  // each side fits, the whole does not
      {std::string("\x89PNG\r\n\x1a\n") + "garbage", "PNG"},
      {"GIF89a", "not a BMP, PNG or JPEG"},
      {"", "not a BMP, PNG or JPEG"},
  };
  for (const auto& [bytes, fragment] : cases) {
    PictureResult r = DecodePicture(bytes);
    EXPECT_FALSE(r.ok) << fragment;
    EXPECT_TRUE(r.image.pixels.empty()) << fragment;
    EXPECT_NE(r.error.find(fragment), std::string::npos) << fragment << " / " << r.error;
  }
  // Reading from disk adds the file name to the decoder's reason.
  PictureResult file = ReadPictureFile(kFixtures + "/png-signature-then-garbage.png");
  EXPECT_FALSE(file.ok);
  EXPECT_NE(file.error.find("png-signature-then-garbage.png"), std::string::npos) << file.error;
}

}  // namespace
}  // namespace kestrix::testing

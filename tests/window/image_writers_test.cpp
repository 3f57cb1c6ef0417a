// The BMP and JPEG writers, read back by decoders of their own (picture_readers.h).
#include "window/image_writers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "picture_readers.h"

namespace kestrix::window {
namespace {

namespace fs = std::filesystem;
using platform::ColorToBgra;
using platform::Image;
using testing::DecodeJpeg;
using testing::NearColor;
using testing::ReadBmp24;

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
// The three channels of kDark differ (0x30, 0x20, 0x10 from the low byte up), so any exchange of
// channels changes the colour, which grey would hide.
constexpr uint32_t kYellow = 0x00FFFF, kGrey = 0x808080, kDark = 0x102030;

// Pixels are appended row by row from the top, the order that Image::At is expected to read. The
// callback is a plain function pointer, so a lambda passed here must capture nothing.
Image MakeImage(int width, int height, uint32_t (*color)(int x, int y)) {
  Image image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.pixels.push_back(ColorToBgra(color(x, y)));
  }
  return image;
}

// Four flat 16 x 16 blocks: red, green / blue, yellow.
Image Blocks() {
  return MakeImage(32, 32, [](int x, int y) {
    return x < 16 ? (y < 16 ? kRed : kBlue) : (y < 16 ? kGreen : kYellow);
  });
}

// Detail that JPEG keeps worse the lower the quality.
Image Noise() {
  return MakeImage(64, 64, [](int x, int y) {
    // The sum stays below 2^31 for a 64 x 64 image (at most 63 * 112648), and the unsigned factor
    // then makes the product wrap in a defined way before the mask keeps 24 bits.
    return static_cast<uint32_t>((x * 7919 + y * 104729) * 2654435761u) & 0xFFFFFF;
  });
}

TEST(Bmp24, EveryPixelReadsBackInPlaceWithPaddedRows) {
  // Widths 1 to 4 give each row padding from 3 bytes to none.
  for (int width = 1; width <= 4; ++width) {
    const Image image = MakeImage(width, 3, [](int x, int y) {
      const uint32_t colors[] = {kRed, kGreen, kBlue, kYellow, kGrey, kDark};
      // Neighbours differ in both directions: row 0 starts red, row 1 blue and row 2 grey. Rows
      // written upside down, or shifted by wrong padding, therefore show up.
      return colors[(x + 2 * y) % 6];
    });
    const std::optional<std::string> bytes = EncodeBmp24(image);
    ASSERT_TRUE(bytes);
    const testing::DecodedPicture p = ReadBmp24(*bytes);
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.width, width);
    ASSERT_EQ(p.height, 3);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < width; ++x) {
        EXPECT_EQ(p.At(x, y), platform::BgraToColor(image.At(x, y))) << x << "," << y;
      }
    }
  }
}

TEST(Jpeg, FlatBlocksReadBackNearTheirColours) {
  const std::optional<std::string> bytes = EncodeJpeg(Blocks(), kDefaultJpegQuality);
  ASSERT_TRUE(bytes);
  const testing::DecodedPicture p = DecodeJpeg(*bytes);
  ASSERT_TRUE(p.ok) << p.error;
  ASSERT_EQ(p.width, 32);
  ASSERT_EQ(p.height, 32);
  // Away from the block edges, where chroma subsampling blurs.
  EXPECT_TRUE(NearColor(p.At(4, 4), kRed, 12));
  EXPECT_TRUE(NearColor(p.At(27, 4), kGreen, 12));
  EXPECT_TRUE(NearColor(p.At(4, 27), kBlue, 12));
  EXPECT_TRUE(NearColor(p.At(27, 27), kYellow, 12));
}

TEST(Jpeg, QualityChangesTheFileAndIsKeptWithinOneToHundred) {
  const Image noise = Noise();
  const std::string low = EncodeJpeg(noise, 10).value();
  const std::string high = EncodeJpeg(noise, 100).value();
  // The factor of two demands a clear effect of the quality, not a difference of a few bytes.
  EXPECT_LT(low.size() * 2, high.size());
  EXPECT_EQ(EncodeJpeg(noise, 0).value(), EncodeJpeg(noise, 1).value());
  EXPECT_EQ(EncodeJpeg(noise, 1000).value(), high);
  // Without this, the equality of 0 and 1 above would also hold if the lower limit were 10 or
  // more.
  EXPECT_NE(EncodeJpeg(noise, 1).value(), low);
}

TEST(Writers, RefuseWhatTheyCannotWrite) {
  EXPECT_FALSE(EncodeBmp24(Image{}));
  EXPECT_FALSE(EncodeJpeg(Image{}, 75));
  EXPECT_FALSE(EncodeBmp24(Image{2, 2, {0, 0, 0}}));  // fewer pixels than the size says
  // One pixel more than the 65500 that libjpeg allows for a side. BMP stores its sizes in 32 bits,
  // so the same image must pass there.
  const Image wide = MakeImage(65501, 1, [](int, int) { return kGrey; });
  EXPECT_FALSE(EncodeJpeg(wide, 75));
  EXPECT_TRUE(EncodeBmp24(wide));
}

TEST(Writers, AFileThatCannotBeWrittenLeavesNothing) {
  const fs::path folder = fs::temp_directory_path() / "kestrix_writers_missing";
  // Clears what an earlier run may have left, so that the first write meets a missing folder; the
  // writer must report this and not create the folder itself.
  fs::remove_all(folder);
  EXPECT_EQ(WriteImageFile(folder / "a.bmp", Blocks(), ImageFormat::Bmp, 75),
            WriteResult::WriteFailed);
  EXPECT_FALSE(fs::exists(folder));
  // With the folder in place the next failure can come only from the empty image, and no file, not
  // even an empty one, may remain.
  fs::create_directories(folder);
  EXPECT_EQ(WriteImageFile(folder / "a.jpg", Image{}, ImageFormat::Jpeg, 75),
            WriteResult::EncodeFailed);
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_EQ(WriteImageFile(folder / "a.jpg", Blocks(), ImageFormat::Jpeg, 75),
            WriteResult::Written);
  // The file must hold exactly the encoder's bytes for the same picture and quality, with nothing
  // added on the way to disk.
  EXPECT_EQ(testing::ReadFileBytes(folder / "a.jpg"), EncodeJpeg(Blocks(), 75).value());
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kestrix::window

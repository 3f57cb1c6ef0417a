/*
 * Turns the bytes of a picture file into a size and a list of colours that a test can compare
 * pixel by pixel. File bytes go to the BMP or the JPEG reader, and both hand back the same
 * structure, which reports a refusal in its fields instead of throwing. A caller must check ok
 * before it asks for a pixel. Exact comparison suits BMP, while JPEG results go through the
 * tolerance check.
 */
#pragma once
// Readers of picture files for the tests, written apart from the program's writers: the
// BMP reader follows the file format's own fields, the JPEG reader is libjpeg's decoder.
// Pixels come back as script colour numbers (red in the low byte), rows top to bottom.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace kestrix::testing {

// The readers set ok last, once colors holds width * height entries; until then At must not be
// used, as it checks no bounds.
struct DecodedPicture {
  bool ok = false;
  std::string error;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> colors;
  uint32_t At(int x, int y) const { return colors[static_cast<size_t>(y) * width + x]; }
};

// Starts from a fresh picture, so a size already read from a bad file is not passed on.
inline DecodedPicture Failed(const char* why) {
  DecodedPicture p;
  p.error = why;
  return p;
}

// A file that cannot be opened gives an empty string, which ReadBmp24 then refuses for its missing
// header.
inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline uint32_t LittleEndian(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  // Goes from the last byte down: 36 04 gives 0x04, then 0x0436. The cast keeps bytes from 0x80 up
  // from being sign-extended; the caller must make sure that at + bytes lies within b.
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// An uncompressed 24-bit BMP with a BITMAPINFOHEADER, rows bottom-up or top-down.
inline DecodedPicture ReadBmp24(const std::string& b) {
  DecodedPicture p;
  // The 54 bytes are the 14 of the file header and the 40 of the info header, so the field reads
  // below stay inside the string.
  if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return Failed("no BMP header");
  if (LittleEndian(b, 2, 4) != b.size()) return Failed("file size field is wrong");
  if (LittleEndian(b, 14, 4) != 40) return Failed("not a BITMAPINFOHEADER");
  if (LittleEndian(b, 26, 2) != 1 || LittleEndian(b, 28, 2) != 24) return Failed("not 24-bit");
  if (LittleEndian(b, 30, 4) != 0) return Failed("compressed");
  const uint32_t offset = LittleEndian(b, 10, 4);
  p.width = static_cast<int32_t>(LittleEndian(b, 18, 4));
  // The height is signed: a negative one means that the rows are stored top-down.
  const auto height = static_cast<int32_t>(LittleEndian(b, 22, 4));
  p.height = height < 0 ? -height : height;
  // Rows are padded to a multiple of four bytes: width 1 gives (3 + 3) / 4 * 4 = 4, and width 4
  // gives 12, with no padding.
  const size_t stride = (static_cast<size_t>(p.width) * 3 + 3) / 4 * 4;
  if (offset + stride * p.height != b.size()) return Failed("pixel data size is wrong");
  for (int y = 0; y < p.height; ++y) {
    const size_t row = offset + stride * static_cast<size_t>(height < 0 ? y : p.height - 1 - y);
    for (int x = 0; x < p.width; ++x) {
      const size_t at = row + 3 * static_cast<size_t>(x);
      // The file stores blue, green, red; the shifts put red into the low byte.
      p.colors.push_back(LittleEndian(b, at + 2, 1) | LittleEndian(b, at + 1, 1) << 8 |
                         LittleEndian(b, at, 1) << 16);
    }
  }
  p.ok = true;
  return p;
}

// The manager must stay the first member: libjpeg hands back a pointer to it, and TestJpegFail
// casts that pointer to the whole structure to reach the jump buffer.
struct TestJpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the test process. It must not return, so it
// jumps back into DecodeJpegRaw.
inline void TestJpegFail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<TestJpegErrors*>(info->err)->jump, 1);
}

// The decoder's frame holds nothing with a destructor, so the error jump is safe.
inline bool DecodeJpegRaw(const std::string& b, jpeg_decompress_struct& d, TestJpegErrors& errors,
                          std::vector<unsigned char>& rgb, int& width, int& height) {
  d.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = TestJpegFail;
  // Set before the decoder is created, since creation can fail too. The caller passes d zeroed, so
  // destroying it is valid even then.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(b.data()),
               static_cast<unsigned long>(b.size()));
  jpeg_read_header(&d, TRUE);
  // Must come after the header is read, which sets a default colour space, and before
  // decompression starts, which fixes the output.
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  width = static_cast<int>(d.output_width);
  height = static_cast<int>(d.output_height);
  rgb.resize(static_cast<size_t>(width) * height * 3);
  while (d.output_scanline < d.output_height) {
    // libjpeg advances output_scanline after each row it delivers, so it serves both as the row
    // index and as the loop's end.
    JSAMPROW row = &rgb[static_cast<size_t>(d.output_scanline) * width * 3];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return true;
}

inline DecodedPicture DecodeJpeg(const std::string& b) {
  jpeg_decompress_struct d{};
  TestJpegErrors errors{};
  std::vector<unsigned char> rgb;
  DecodedPicture p;
  if (!DecodeJpegRaw(b, d, errors, rgb, p.width, p.height)) return Failed("libjpeg refused it");
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    p.colors.push_back(rgb[i] | rgb[i + 1] << 8 | static_cast<uint32_t>(rgb[i + 2]) << 16);
  }
  p.ok = true;
  return p;
}

// Each channel within tolerance: JPEG keeps flat areas close, not exact.
inline ::testing::AssertionResult NearColor(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>(actual >> shift & 0xFF);
    const int e = static_cast<int>(expected >> shift & 0xFF);
    // The limit is inclusive and holds for each channel by itself: with tolerance 12, 0xF3 passes
    // for 0xFF and 0xF2 does not.
    if (std::abs(a - e) > tolerance) {
      return ::testing::AssertionFailure()
             << "colour " << std::hex << actual << " is not near " << expected;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace kestrix::testing

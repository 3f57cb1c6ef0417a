// Uncompressed (BI_RGB) 24- and 32-bit bitmaps; other BMP variants are refused.
#include "platform/picture/picture_files.h"

namespace kestrix::inspect {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER; V4 and V5 extend it
constexpr uint32_t kBiRgb = 0;

uint32_t U16(std::string_view b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8;
}

uint32_t U32(std::string_view b, size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}

PictureResult Fail(std::string why) {
  PictureResult r;
  r.error = std::move(why);
  return r;
}

struct Layout {
  int32_t width = 0;
  int32_t height = 0;  // always positive here
  bool topDown = false;
  uint32_t bytesPerPixel = 0;
  uint64_t stride = 0;
  uint64_t dataOffset = 0;
};

// Checks the headers and that the pixel rows lie inside the data, so that a lying header
// never makes us allocate for pixels that are not there.
std::string ReadLayout(std::string_view b, Layout& l) {
  if (b.size() < kFileHeaderSize + kInfoHeaderSize) return "too short for a BMP header";
  if (b[0] != 'B' || b[1] != 'M') return "not a BMP file (no \"BM\" signature)";
  if (U32(b, 14) < kInfoHeaderSize) return "unsupported BMP header (OS/2 or unknown)";
  int64_t width = static_cast<int32_t>(U32(b, 18));
  int64_t height = static_cast<int32_t>(U32(b, 22));
  uint32_t bits = U16(b, 28);
  if (U16(b, 26) != 1) return "BMP planes must be 1";
  if (bits != 24 && bits != 32) return "unsupported BMP depth " + std::to_string(bits);
  if (U32(b, 30) != kBiRgb) return "compressed BMP files are not supported";
  l.topDown = height < 0;
  if (height < 0) height = -height;
  if (width <= 0 || height == 0) return "BMP has no pixels";
  // A side beyond the limit is refused at once; the whole size only once the file is
  // known to hold that many pixels, so that a short file is reported as short.
  if (width > kMaxPictureSide || height > kMaxPictureSide) {
    return CheckPictureSize("BMP", width, height);
  }
  l.width = static_cast<int32_t>(width);
  l.height = static_cast<int32_t>(height);
  l.bytesPerPixel = bits / 8;
  l.stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  l.dataOffset = U32(b, 10);
  uint64_t need = l.dataOffset + l.stride * static_cast<uint64_t>(height);
  if (need > b.size()) {
    return "BMP is truncated: " + std::to_string(l.width) + "x" + std::to_string(l.height) +
           " pixels need " + std::to_string(need) + " bytes, the file has " +
           std::to_string(b.size());
  }
  return CheckPictureSize("BMP", width, height);
}

}  // namespace

PictureResult DecodeBmp(std::string_view b) {
  Layout l;
  if (std::string why = ReadLayout(b, l); !why.empty()) return Fail(why);
  PictureResult r;
  r.ok = true;
  r.image.width = l.width;
  r.image.height = l.height;
  r.image.pixels.resize(static_cast<size_t>(l.width) * l.height);
  for (int32_t y = 0; y < l.height; ++y) {
    int32_t fileRow = l.topDown ? y : l.height - 1 - y;
    size_t at = l.dataOffset + static_cast<uint64_t>(fileRow) * l.stride;
    uint32_t* out = &r.image.pixels[static_cast<size_t>(y) * l.width];
    for (int32_t x = 0; x < l.width; ++x, at += l.bytesPerPixel) {
      uint32_t blue = static_cast<uint8_t>(b[at]);
      uint32_t green = static_cast<uint8_t>(b[at + 1]);
      uint32_t red = static_cast<uint8_t>(b[at + 2]);
      out[x] = 0xFF000000u | red << 16 | green << 8 | blue;
    }
  }
  return r;
}

}  // namespace kestrix::inspect

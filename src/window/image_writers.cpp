#include "window/image_writers.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "base/file_replace.h"

namespace kestrix::window {

namespace {

constexpr uint32_t kBmpHeadersSize = 14 + 40;
constexpr int32_t kPixelsPerMetre = 2835;  // 72 dots per inch
constexpr int32_t kJpegMaxSide = 65500;

bool HasPixels(const platform::Image& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() == static_cast<size_t>(image.width) * image.height;
}

void PutU16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void PutU32(std::string& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

void PutBmpHeaders(std::string& out, const platform::Image& image, uint32_t pixelBytes) {
  out += "BM";
  PutU32(out, kBmpHeadersSize + pixelBytes);
  PutU32(out, 0);  // reserved
  PutU32(out, kBmpHeadersSize);
  PutU32(out, 40);
  PutU32(out, static_cast<uint32_t>(image.width));
  PutU32(out, static_cast<uint32_t>(image.height));  // positive: rows bottom to top
  PutU16(out, 1);                                    // planes
  PutU16(out, 24);
  PutU32(out, 0);  // no compression
  PutU32(out, pixelBytes);
  PutU32(out, kPixelsPerMetre);
  PutU32(out, kPixelsPerMetre);
  PutU32(out, 0);  // colours used
  PutU32(out, 0);  // important colours
}

// One row of the image as R, G, B bytes, the order libjpeg's RGB input wants.
void RgbRow(const platform::Image& image, int32_t y, std::vector<JSAMPLE>& row) {
  const uint32_t* pixel = &image.pixels[static_cast<size_t>(y) * image.width];
  for (int32_t x = 0; x < image.width; ++x, ++pixel) {
    row[3 * x] = static_cast<JSAMPLE>((*pixel >> 16) & 0xFF);
    row[3 * x + 1] = static_cast<JSAMPLE>((*pixel >> 8) & 0xFF);
    row[3 * x + 2] = static_cast<JSAMPLE>(*pixel & 0xFF);
  }
}

// libjpeg reports a fatal error by calling error_exit, which must not return; the
// default one ends the program. Ours jumps back to the encoder, which gives up.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void JumpOut(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void IgnoreMessage(j_common_ptr, int) {}

// The compressed bytes, in a buffer that grows by doubling. The caller owns it and frees
// it whatever happens: libjpeg's own memory destination can leave its last buffer to
// nobody when an error jumps out between two growths.
struct MemoryDestination {
  jpeg_destination_mgr manager;
  JOCTET* data = nullptr;
  size_t capacity = 0;
  size_t size = 0;  // bytes handed over once the encoder has finished
};

constexpr size_t kFirstBufferSize = 64 * 1024;

MemoryDestination& DestinationOf(j_compress_ptr c) {
  return *reinterpret_cast<MemoryDestination*>(c->dest);
}

void StartDestination(j_compress_ptr c) {
  MemoryDestination& d = DestinationOf(c);
  d.data = static_cast<JOCTET*>(std::malloc(kFirstBufferSize));
  if (!d.data) ERREXIT1(c, JERR_OUT_OF_MEMORY, 0);
  d.capacity = kFirstBufferSize;
  d.manager.next_output_byte = d.data;
  d.manager.free_in_buffer = d.capacity;
}

// Called when the buffer is full: the whole buffer is in use.
boolean GrowDestination(j_compress_ptr c) {
  MemoryDestination& d = DestinationOf(c);
  auto* grown = static_cast<JOCTET*>(std::realloc(d.data, d.capacity * 2));
  if (!grown) ERREXIT1(c, JERR_OUT_OF_MEMORY, 0);
  d.data = grown;
  d.manager.next_output_byte = d.data + d.capacity;
  d.manager.free_in_buffer = d.capacity;
  d.capacity *= 2;
  return TRUE;
}

void FinishDestination(j_compress_ptr c) {
  MemoryDestination& d = DestinationOf(c);
  d.size = d.capacity - d.manager.free_in_buffer;
}

// Everything with a destructor lives in the caller: the jump back skips this frame's.
bool Compress(jpeg_compress_struct& c, JpegErrors& errors, MemoryDestination& destination,
              const platform::Image& image, int quality, std::vector<JSAMPLE>& row) {
  c.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpOut;
  errors.manager.emit_message = IgnoreMessage;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&c);
    return false;
  }
  jpeg_create_compress(&c);
  destination.manager.init_destination = StartDestination;
  destination.manager.empty_output_buffer = GrowDestination;
  destination.manager.term_destination = FinishDestination;
  c.dest = &destination.manager;
  c.image_width = static_cast<JDIMENSION>(image.width);
  c.image_height = static_cast<JDIMENSION>(image.height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    RgbRow(image, static_cast<int32_t>(c.next_scanline), row);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return true;
}

}  // namespace

std::optional<std::string> EncodeBmp24(const platform::Image& image) {
  if (!HasPixels(image)) return std::nullopt;
  const uint64_t stride = (static_cast<uint64_t>(image.width) * 3 + 3) / 4 * 4;
  const uint64_t pixelBytes = stride * static_cast<uint64_t>(image.height);
  if (pixelBytes > UINT32_MAX - kBmpHeadersSize) return std::nullopt;
  std::string out;
  PutBmpHeaders(out, image, static_cast<uint32_t>(pixelBytes));
  // Rows are written in place; the padding stays as the zeros of the resize.
  out.resize(kBmpHeadersSize + pixelBytes, '\0');
  char* row = out.data() + kBmpHeadersSize;
  for (int32_t y = image.height - 1; y >= 0; --y, row += stride) {
    const uint32_t* pixel = &image.pixels[static_cast<size_t>(y) * image.width];
    for (int32_t x = 0; x < image.width; ++x, ++pixel) {
      row[3 * x] = static_cast<char>(*pixel & 0xFF);
      row[3 * x + 1] = static_cast<char>((*pixel >> 8) & 0xFF);
      row[3 * x + 2] = static_cast<char>((*pixel >> 16) & 0xFF);
    }
  }
  return out;
}

std::optional<std::string> EncodeJpeg(const platform::Image& image, int quality) {
  if (!HasPixels(image) || image.width > kJpegMaxSide || image.height > kJpegMaxSide) {
    return std::nullopt;
  }
  jpeg_compress_struct c{};
  JpegErrors errors{};
  MemoryDestination destination{};
  std::vector<JSAMPLE> row(static_cast<size_t>(image.width) * 3);
  const int clamped = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
  std::optional<std::string> out;
  if (Compress(c, errors, destination, image, clamped, row)) {
    out.emplace(reinterpret_cast<const char*>(destination.data), destination.size);
  }
  std::free(destination.data);
  return out;
}

WriteResult WriteImageFile(const std::filesystem::path& path, const platform::Image& image,
                           ImageFormat format, int jpegQuality) {
  const std::optional<std::string> bytes =
      format == ImageFormat::Jpeg ? EncodeJpeg(image, jpegQuality) : EncodeBmp24(image);
  if (!bytes) return WriteResult::EncodeFailed;
  return ReplaceFileAtomically(path, *bytes) == ReplaceOutcome::Written ? WriteResult::Written
                                                                      : WriteResult::WriteFailed;
}

}  // namespace kestrix::window

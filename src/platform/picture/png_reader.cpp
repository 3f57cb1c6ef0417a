// PNG pictures through libpng's simplified reading interface: any colour type and depth,
// delivered as 8-bit BGRA.
#include <png.h>

#include <cstring>

#include "platform/picture/picture_files.h"

namespace kestrix::inspect {

namespace {

// Frees libpng's state on every path out of the decoder.
class PngImage {
 public:
  PngImage() {
    std::memset(&image_, 0, sizeof image_);
    image_.version = PNG_IMAGE_VERSION;
  }
  ~PngImage() { png_image_free(&image_); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  png_image* operator->() { return &image_; }
  png_image* get() { return &image_; }

 private:
  png_image image_;
};

}  // namespace

PictureResult DecodePng(std::string_view bytes) {
  PictureResult r;
  PngImage png;
  if (!png_image_begin_read_from_memory(png.get(), bytes.data(), bytes.size())) {
    r.error = std::string("PNG: ") + png->message;
    return r;
  }
  r.error = CheckPictureSize("PNG", png->width, png->height);
  if (!r.error.empty()) return r;
  png->format = PNG_FORMAT_BGRA;
  r.image.width = static_cast<int32_t>(png->width);
  r.image.height = static_cast<int32_t>(png->height);
  r.image.pixels.resize(static_cast<size_t>(png->width) * png->height);
  if (!png_image_finish_read(png.get(), nullptr, r.image.pixels.data(), 0, nullptr)) {
    r.error = std::string("PNG: ") + png->message;
    r.image = {};
    return r;
  }
  for (uint32_t& p : r.image.pixels) p |= 0xFF000000u;
  r.ok = true;
  return r;
}

}  // namespace kestrix::inspect

#pragma once
// Reading picture files into 32-bit images: BMP (uncompressed 24- and 32-bit bitmaps,
// bottom-up or top-down), PNG through libpng and JPEG through libjpeg-turbo. The format
// is told by the file's first bytes, never by its name. Every pixel comes out opaque;
// the alpha of a 32-bit BMP or a PNG is dropped.
//
// A picture's size is checked against the limits below before anything is allocated for
// it, so a damaged or hostile file that claims a huge size fails with a reason.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace kestrix::inspect {

inline constexpr int32_t kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;  // 256 MB as 32-bit pixels

struct PictureResult {
  bool ok = false;
  platform::Image image;
  std::string error;  // why the data is no readable picture; empty when ok
};

PictureResult DecodeBmp(std::string_view bytes);
PictureResult DecodePng(std::string_view bytes);
PictureResult DecodeJpeg(std::string_view bytes);
// Chooses the decoder by the signature at the start of the data.
PictureResult DecodePicture(std::string_view bytes);

// pathUtf8 names the file in UTF-8; an unreadable file is an error like a malformed one.
PictureResult ReadPictureFile(const std::string& pathUtf8);

// The reason a picture of this size is refused; empty when the size is acceptable.
std::string CheckPictureSize(const char* format, int64_t width, int64_t height);

}  // namespace kestrix::inspect

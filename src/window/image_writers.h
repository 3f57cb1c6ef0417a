#pragma once
// Writing captured pictures to files as 24-bit BMP or JPEG. The encoders build the whole
// file in memory first; the file is then replaced in one step (base/file_replace.h), so a
// failure never leaves a partial picture behind.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/desktop.h"

namespace kestrix::window {

enum class ImageFormat { Bmp, Jpeg };

inline constexpr int kDefaultJpegQuality = 75;

// A bottom-up 24-bit BMP (BITMAPINFOHEADER, no palette, rows padded to four bytes).
// Nothing for an empty image or one too large for the format's 32-bit sizes.
std::optional<std::string> EncodeBmp24(const platform::Image& image);

// A baseline JPEG of the image's colours; quality is brought into 1 to 100. Nothing for an
// empty image, one beyond the format's 65500 pixels a side, or when the encoder fails.
std::optional<std::string> EncodeJpeg(const platform::Image& image, int quality);

enum class WriteResult { Written, EncodeFailed, WriteFailed };

// Encodes the image and replaces the file with it.
WriteResult WriteImageFile(const std::filesystem::path& path, const platform::Image& image,
                           ImageFormat format, int jpegQuality);

}  // namespace kestrix::window

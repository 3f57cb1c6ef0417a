// Choosing the decoder of a picture file, and the size limits every decoder applies.
#include "platform/picture/picture_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kestrix::inspect {

namespace {

// Leaves ok false and the image empty, so a caller only has to test ok.
PictureResult Fail(std::string why) {
  PictureResult r;
  r.error = std::move(why);
  return r;
}

// substr stops at the end of the data, so input shorter than the signature, even empty input,
// compares unequal and is never read past its end.
bool StartsWith(std::string_view bytes, std::string_view signature) {
  return bytes.substr(0, signature.size()) == signature;
}

}  // namespace

std::string CheckPictureSize(const char* format, int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return std::string(format) + " has no pixels";
  // The arguments are 64-bit, so the product cannot overflow once both sides have passed the side
  // limit. 16384x4096 is exactly 2^26 pixels and passes; 16384x4097 is refused.
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
    return std::string(format) + " of " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels is larger than the limit of " + std::to_string(kMaxPictureSide) +
           " pixels a side and " + std::to_string(kMaxPicturePixels) + " pixels in all";
  }
  return "";
}

PictureResult DecodePicture(std::string_view bytes) {
  if (StartsWith(bytes, "BM")) return DecodeBmp(bytes);
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return DecodePng(bytes);
  if (StartsWith(bytes, "\xff\xd8\xff")) return DecodeJpeg(bytes);
  return Fail("not a BMP, PNG or JPEG picture");
}

PictureResult ReadPictureFile(const std::string& pathUtf8) {
  // Going through u8string makes the path be read as UTF-8 and not in the platform's narrow
  // encoding.
  std::ifstream in(std::filesystem::path(std::u8string(pathUtf8.begin(), pathUtf8.end())),
                   std::ios::binary);
  if (!in) return Fail("cannot open \"" + pathUtf8 + "\"");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end of the file does not set bad; only a failed read does.
  if (in.bad()) return Fail("cannot read \"" + pathUtf8 + "\"");
  PictureResult r = DecodePicture(bytes);
  if (!r.ok) r.error = "\"" + pathUtf8 + "\": " + r.error;
  return r;
}

}  // namespace kestrix::inspect

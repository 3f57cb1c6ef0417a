// JPEG pictures through libjpeg-turbo, decoded straight into BGRA (grey pictures too).
// libjpeg reports errors by calling a function that must not return; ours jumps back to
// the decoder, which then frees everything it holds.
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <new>

#include "platform/picture/picture_files.h"

namespace kestrix::inspect {

namespace {

struct ErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpBack(j_common_ptr info) {
  auto* error = reinterpret_cast<ErrorJump*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->back, 1);
}

// Keeps only plain data between the setjmp and a jump back, so that nothing with a
// destructor is left half-done; the image belongs to the caller.
const char* Decode(jpeg_decompress_struct& info, std::string_view bytes, platform::Image& image,
                   std::string& sizeError) {
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  sizeError = CheckPictureSize("JPEG", info.image_width, info.image_height);
  if (!sizeError.empty()) return sizeError.c_str();
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  image.width = static_cast<int32_t>(info.output_width);
  image.height = static_cast<int32_t>(info.output_height);
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(
        &image.pixels[static_cast<size_t>(info.output_scanline) * image.width]);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return nullptr;
}

}  // namespace

PictureResult DecodeJpeg(std::string_view bytes) {
  PictureResult r;
  jpeg_decompress_struct info{};
  ErrorJump error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JumpBack;
  error.manager.output_message = [](j_common_ptr) {};  // warnings are not worth a line
  std::string sizeError;
  const char* failure = nullptr;
  if (setjmp(error.back) == 0) {
    jpeg_create_decompress(&info);
    try {
      failure = Decode(info, bytes, r.image, sizeError);
    } catch (const std::bad_alloc&) {
      failure = "not enough memory for the picture";
    }
  } else {
    failure = error.message;
  }
  jpeg_destroy_decompress(&info);
  if (failure) {
    r.error = std::string("JPEG: ") + failure;
    r.image = {};
    return r;
  }
  for (uint32_t& p : r.image.pixels) p |= 0xFF000000u;
  r.ok = true;
  return r;
}

}  // namespace kestrix::inspect

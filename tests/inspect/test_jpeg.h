#pragma once
// JPEG files made in the test with libjpeg-turbo's encoder, 4:4:4 so that blocks of one
// colour come back as one colour.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <string>

#include "platform/desktop.h"

namespace kestrix::testing {

inline std::string EncodeJpeg(const platform::Image& image, int quality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRA;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(
        &image.pixels[static_cast<size_t>(info.next_scanline) * image.width]));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&info);
  free(buffer);
  return bytes;
}

// 16 x 16: white top-left block, red top-right, green bottom-left, blue bottom-right.
inline platform::Image FourBlocks() {
  platform::Image image{16, 16, std::vector<uint32_t>(256)};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      uint32_t colour =
          y < 8 ? (x < 8 ? 0xFFFFFFFFu : 0xFFFF0000u) : (x < 8 ? 0xFF00FF00u : 0xFF0000FFu);
      image.pixels[static_cast<size_t>(y) * 16 + x] = colour;
    }
  }
  return image;
}

}  // namespace kestrix::testing

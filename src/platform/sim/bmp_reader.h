#pragma once
// A reader for the BMP files of sim scenarios: uncompressed (BI_RGB) 24- and 32-bit
// bitmaps, bottom-up or top-down. The alpha byte of a 32-bit file is ignored; every
// pixel comes out opaque. Other formats are refused with a message, never guessed.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace kestrix::sim {

// Larger pictures are refused before anything is allocated for them.
inline constexpr int32_t kMaxBmpSide = 16384;

struct BmpResult {
  bool ok = false;
  platform::Image image;
  std::string error;  // why the data is no readable bitmap; empty when ok
};

BmpResult DecodeBmp(std::string_view bytes);

// pathUtf8 names the file in UTF-8; an unreadable file is an error like a malformed one.
BmpResult ReadBmpFile(const std::string& pathUtf8);

}  // namespace kestrix::sim

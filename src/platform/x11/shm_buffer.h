#pragma once
// A shared-memory segment that the server writes captures into, kept between captures:
// making and attaching a segment costs more than the copy it saves. It grows to the
// largest capture asked for.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>

#include "platform/desktop.h"

namespace kestrix::x11 {

class ShmBuffer {
 public:
  explicit ShmBuffer(Display* display) : display_(display) {}
  ~ShmBuffer() { Release(); }
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  // Reads a rectangle of the drawable (a window or pixmap of that visual and depth). False
  // when the server cannot share memory with us (a remote display) or the read fails.
  bool Read(Drawable drawable, Visual* visual, int depth, const platform::Rect& area,
            XImage*& image);

 private:
  bool Reserve(size_t bytes);
  void Release();

  Display* display_;
  XShmSegmentInfo segment_{};
  size_t capacity_ = 0;
  bool attached_ = false;
  XImage* image_ = nullptr;  // describes the last read; its data is the segment
};

}  // namespace kestrix::x11

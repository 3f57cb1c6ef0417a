/*
 * Captures part of a drawable through a System V segment shared with the X server. Read creates an
 * image header for the wanted size, has Reserve provide a large enough segment, and lets the
 * server fill it. The image handed out still belongs to the buffer, and its pixels last only until
 * the next Read or the buffer's end.
 */
#include "platform/x11/shm_buffer.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/Xutil.h>

#include "platform/x11/error_trap.h"

namespace kestrix::x11 {

// A smaller request reuses the attached segment; a larger one replaces it. After a failure nothing
// is attached and the capacity is 0, so the next call starts anew.
bool ShmBuffer::Reserve(size_t bytes) {
  if (attached_ && bytes <= capacity_) return true;
  Release();
  segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment_.shmid < 0) return false;
  segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
  // Marked for removal at once: the segment goes when both sides have detached, also if
  // this process dies.
  shmctl(segment_.shmid, IPC_RMID, nullptr);
  if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
    segment_ = XShmSegmentInfo{};
    return false;
  }
  segment_.readOnly = False;
  ErrorTrap trap(display_);
  // XShmAttach only sends the request; a server that cannot reach the segment answers with an X
  // error, which the trap reports.
  if (!XShmAttach(display_, &segment_) || !trap.Ok()) {
    shmdt(segment_.shmaddr);
    segment_ = XShmSegmentInfo{};
    return false;
  }
  attached_ = true;
  capacity_ = bytes;
  return true;
}

void ShmBuffer::Release() {
  if (image_) {
    image_->data = nullptr;  // the segment is not the image's to free
    XDestroyImage(image_);
    image_ = nullptr;
  }
  if (attached_) {
    ErrorTrap trap(display_);
    XShmDetach(display_, &segment_);
    trap.Ok();
    shmdt(segment_.shmaddr);
    attached_ = false;
  }
  segment_ = XShmSegmentInfo{};
  capacity_ = 0;
}

bool ShmBuffer::Read(Drawable drawable, Visual* visual, int depth, const platform::Rect& area,
                     XImage*& image) {
  if (image_) {
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
  }
  // Serves only to create the header: the segment's size depends on bytes_per_line, known only
  // afterwards.
  XShmSegmentInfo shape{};
  XImage* ximage = XShmCreateImage(display_, visual, static_cast<unsigned int>(depth), ZPixmap,
                                   nullptr, &shape, static_cast<unsigned int>(area.Width()),
                                   static_cast<unsigned int>(area.Height()));
  if (!ximage) return false;
  size_t bytes = static_cast<size_t>(ximage->bytes_per_line) * ximage->height;
  if (!Reserve(bytes)) {
    XDestroyImage(ximage);
    return false;
  }
  ximage->data = segment_.shmaddr;
  // XShmGetImage finds the segment through obdata, so it must point to the attached one.
  ximage->obdata = reinterpret_cast<char*>(&segment_);
  image_ = ximage;
  ErrorTrap trap(display_);
  bool ok = XShmGetImage(display_, drawable, ximage, area.left, area.top, AllPlanes) && trap.Ok();
  // The caller's pointer is set only on success; a failed image stays in image_ until the next
  // Read or Release.
  if (ok) image = ximage;
  return ok;
}

}  // namespace kestrix::x11

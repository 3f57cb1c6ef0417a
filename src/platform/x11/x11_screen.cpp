// Capture of the screen and of windows: XShm where the server shares memory with us,
// XGetImage otherwise. A capture that fails leaves the image empty.
#include <X11/Xutil.h>
#ifdef KESTRIX_X11_COMPOSITE
#include <X11/extensions/Xcomposite.h>
#endif

#include <algorithm>

#include "platform/x11/error_trap.h"
#include "platform/x11/shm_buffer.h"
#include "platform/x11/x11_desktop.h"

namespace kestrix::x11 {

using platform::Image;
using platform::Point;
using platform::Rect;

namespace {

Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return Rect{};
  return r;
}

int Shift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// One channel scaled to 8 bits, whatever the visual's channel width.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  unsigned long value = (pixel & mask) >> Shift(mask);
  unsigned long max = mask >> Shift(mask);
  return static_cast<uint32_t>(value * 255 / max);
}

bool ToBgra(XImage* ximage, Image& image) {
  if (!ximage->red_mask || !ximage->green_mask || !ximage->blue_mask)
    return false;  // not TrueColor
  image.width = ximage->width;
  image.height = ximage->height;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  bool direct = ximage->bits_per_pixel == 32 && ximage->red_mask == 0xFF0000 &&
                ximage->green_mask == 0xFF00 && ximage->blue_mask == 0xFF &&
                ximage->byte_order == LSBFirst;
  for (int y = 0; y < image.height; ++y) {
    uint32_t* out = &image.pixels[static_cast<size_t>(y) * image.width];
    if (direct) {
      const auto* row =
          reinterpret_cast<const uint32_t*>(ximage->data + y * ximage->bytes_per_line);
      for (int x = 0; x < image.width; ++x) out[x] = row[x] | 0xFF000000u;
      continue;
    }
    for (int x = 0; x < image.width; ++x) {
      unsigned long pixel = XGetPixel(ximage, x, y);
      out[x] = 0xFF000000u | (Channel(pixel, ximage->red_mask) << 16) |
               (Channel(pixel, ximage->green_mask) << 8) | Channel(pixel, ximage->blue_mask);
    }
  }
  return true;
}

bool CaptureCopy(Display* display, Drawable drawable, const Rect& r, Image& image) {
  ErrorTrap trap(display);
  XImage* ximage = XGetImage(display, drawable, r.left, r.top, static_cast<unsigned int>(r.Width()),
                             static_cast<unsigned int>(r.Height()), AllPlanes, ZPixmap);
  bool ok = ximage && trap.Ok() && ToBgra(ximage, image);
  if (ximage) XDestroyImage(ximage);
  return ok;
}

}  // namespace

bool X11Desktop::CaptureDrawable(Drawable drawable, int x, int y, int width, int height,
                                 Image& image) {
  ErrorTrap trap(display_);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, drawable, &attributes) || !trap.Ok()) return false;
  return CaptureFrom(drawable, attributes.visual, attributes.depth,
                     Rect{x, y, x + width, y + height}, image);
}

bool X11Desktop::CaptureFrom(Drawable drawable, Visual* visual, int depth, const Rect& r,
                             Image& image) {
  Image captured;
  XImage* shared = nullptr;
  bool ok = (shmAvailable_ && shm_->Read(drawable, visual, depth, r, shared) &&
             ToBgra(shared, captured)) ||
            CaptureCopy(display_, drawable, r, captured);
  if (ok) image = std::move(captured);
  return ok;
}

// With Composite the window draws into a pixmap of its own, which we read whole, covered
// or not. A window is redirected on its first capture and stays so while we are
// connected; the server keeps showing it as before.
bool X11Desktop::CaptureComposited(Window window, const XWindowAttributes& attributes,
                                   const Rect& client, Image& image) {
#ifdef KESTRIX_X11_COMPOSITE
  if (!compositeAvailable_) return false;
  Rect area = Intersect(client, Rect{0, 0, attributes.width, attributes.height});
  if (area.Width() <= 0) return false;
  ErrorTrap trap(display_);
  if (redirected_.insert(window).second) {
    XCompositeRedirectWindow(display_, window, CompositeRedirectAutomatic);
  }
  Pixmap pixmap = XCompositeNameWindowPixmap(display_, window);
  if (!trap.Ok()) {
    redirected_.erase(window);  // refused (another client redirects it manually): read the screen
    return false;
  }
  bool ok = CaptureFrom(pixmap, attributes.visual, attributes.depth, area, image);
  XFreePixmap(display_, pixmap);
  return ok;
#else
  (void)window, (void)attributes, (void)client, (void)image;
  return false;
#endif
}

Rect X11Desktop::ScreenRect() {
  std::lock_guard lock(mutex_);
  int screen = DefaultScreen(display_);
  return Rect{0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

// The rectangle is clipped to the screen: the image covers the part on the screen.
bool X11Desktop::CaptureScreen(const Rect& screen, Image& image) {
  Rect area = Intersect(screen, ScreenRect());
  if (area.Width() <= 0) return false;
  std::lock_guard lock(mutex_);
  return CaptureDrawable(root_, area.left, area.top, area.Width(), area.Height(), image);
}

// The rectangle is clipped to the client area. The window must be shown. Without
// Composite only the part on the screen can be read, and covered parts read what covers
// them.
bool X11Desktop::CaptureWindow(platform::Hwnd hwnd, const Rect& client, Image& image) {
  if (hwnd == 0) return false;
  std::lock_guard lock(mutex_);
  return CaptureWindowArea(hwnd, client, image);
}

// The window with its frame is the window manager's frame window that holds it (the
// window itself where no manager frames it), read as a window is; the area is in
// coordinates from the corner of the window rectangle.
bool X11Desktop::CaptureWindowFrame(platform::Hwnd hwnd, const Rect& area, Image& image) {
  image = Image{};
  if (hwnd == 0) return false;
  std::lock_guard lock(mutex_);
  Rect rect;
  Window frame = FrameOf(hwnd);
  Rect frameRect;
  if (frame == 0 || !WindowRectOf(hwnd, rect)) return false;
  {
    ErrorTrap trap(display_);
    XWindowAttributes attributes;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(display_, frame, &attributes) || !trap.Ok() ||
        !TranslateToRoot(frame, 0, 0, x, y)) {
      return false;
    }
    frameRect = Rect{x, y, x + attributes.width, y + attributes.height};
  }
  Rect wanted = Intersect(Rect{rect.left + area.left, rect.top + area.top, rect.left + area.right,
                               rect.top + area.bottom},
                          rect);
  // A frame window smaller than the rectangle the manager reports would give another part.
  if (wanted.Width() <= 0 || Intersect(wanted, frameRect) != wanted) return false;
  return CaptureWindowArea(frame,
                           Rect{wanted.left - frameRect.left, wanted.top - frameRect.top,
                                wanted.right - frameRect.left, wanted.bottom - frameRect.top},
                           image);
}

// Expects mutex_ held.
bool X11Desktop::CaptureWindowArea(Window window, const Rect& area, Image& image) {
  Rect screen{0, 0, DisplayWidth(display_, DefaultScreen(display_)),
              DisplayHeight(display_, DefaultScreen(display_))};
  ErrorTrap trap(display_);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes) || !trap.Ok() ||
      attributes.map_state != IsViewable) {
    return false;
  }
  if (CaptureComposited(window, attributes, area, image)) return true;
  int originX = 0, originY = 0;
  if (!TranslateToRoot(window, 0, 0, originX, originY)) return false;
  Rect onScreen{screen.left - originX, screen.top - originY, screen.right - originX,
                screen.bottom - originY};
  Rect part = Intersect(Intersect(area, Rect{0, 0, attributes.width, attributes.height}), onScreen);
  if (part.Width() <= 0) return false;
  return CaptureDrawable(window, part.left, part.top, part.Width(), part.Height(), image);
}

std::optional<uint32_t> X11Desktop::ScreenPixel(Point screen) {
  if (!ScreenRect().Contains(screen)) return std::nullopt;
  std::lock_guard lock(mutex_);
  Image pixel;
  if (!CaptureCopy(display_, root_, Rect{screen.x, screen.y, screen.x + 1, screen.y + 1}, pixel)) {
    return std::nullopt;
  }
  return platform::BgraToColor(pixel.pixels[0]);
}

}  // namespace kestrix::x11

// Screen capture into 32-bit top-down DIB sections. A call that fails anywhere on the way
// fails the capture and leaves the image empty; it never hands out unpainted pixels.
#include "platform/win32/win32_api.h"
//
#include <algorithm>
#include <cstring>

#include "platform/win32/scoped_handles.h"
#include "platform/win32/win32_desktop.h"

namespace kestrix::win32 {

using platform::Image;
using platform::Rect;

namespace {

constexpr UINT kPrintClientOnly = 0x1;   // PW_CLIENTONLY
constexpr UINT kPrintFullContent = 0x2;  // PW_RENDERFULLCONTENT (Windows 8.1 and later)
constexpr uint32_t kOpaque = 0xFF000000u;
// What the canvas holds before a window prints itself. GDI writes 0 into the unused byte,
// so a canvas still entirely of this value was never painted.
constexpr uint32_t kUnpainted = 0x5AA5C33Cu;

Rect Intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const Rect& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

// A DIB section of width x height selected into a memory DC; bits() are its pixels, rows
// top to bottom, B, G, R, unused in memory order.
class DibCanvas {
 public:
  DibCanvas(HDC compatibleWith, int32_t width, int32_t height)
      : width_(width),
        height_(height),
        dc_(compatibleWith),
        bitmap_(Create(compatibleWith)),
        selection_(dc_.get(), bitmap_.get()) {}
  bool ok() const { return dc_.get() && bitmap_.get() && bits_ && selection_.ok(); }
  HDC dc() const { return dc_.get(); }

  void FillUnpainted() {
    auto* pixels = static_cast<uint32_t*>(bits_);
    std::fill(pixels, pixels + static_cast<size_t>(width_) * height_, kUnpainted);
  }
  // Whether every pixel of area (in canvas coordinates) was painted.
  bool FullyPainted(const Rect& area) const {
    ::GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits_);
    for (int32_t y = area.top; y < area.bottom; ++y) {
      const uint32_t* row = pixels + static_cast<size_t>(y) * width_;
      if (std::any_of(row + area.left, row + area.right,
                      [](uint32_t p) { return p == kUnpainted; })) {
        return false;
      }
    }
    return true;
  }

  // Copies area (in canvas coordinates) out, every pixel made opaque.
  void CopyTo(const Rect& area, Image& image) const {
    ::GdiFlush();
    image.width = area.Width();
    image.height = area.Height();
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    const auto* source = static_cast<const uint32_t*>(bits_);
    for (int32_t y = 0; y < image.height; ++y) {
      const uint32_t* row = source + static_cast<size_t>(area.top + y) * width_ + area.left;
      uint32_t* out = &image.pixels[static_cast<size_t>(y) * image.width];
      for (int32_t x = 0; x < image.width; ++x) out[x] = row[x] | kOpaque;
    }
  }

 private:
  HBITMAP Create(HDC dc) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // negative: top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
  }

  int32_t width_, height_;
  void* bits_ = nullptr;
  MemoryDc dc_;
  GdiObject bitmap_;
  Selection selection_;
};

}  // namespace

Rect Win32Desktop::ScreenRect() {
  int32_t left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
  int32_t top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
          top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// The part of the rectangle that lies on the screen; nothing when none of it does.
bool Win32Desktop::CaptureScreen(const Rect& screen, Image& image) {
  image = Image{};
  Rect area = Intersect(screen, ScreenRect());
  if (IsEmpty(area)) return false;
  WindowDc source(nullptr);
  if (!source.get()) return false;
  DibCanvas canvas(source.get(), area.Width(), area.Height());
  if (!canvas.ok()) return false;
  if (!::BitBlt(canvas.dc(), 0, 0, area.Width(), area.Height(), source.get(), area.left, area.top,
                SRCCOPY | CAPTUREBLT)) {
    return false;
  }
  canvas.CopyTo({0, 0, area.Width(), area.Height()}, image);
  return true;
}

namespace {

// The window paints its whole client area (or, with frame, its whole window) into the
// canvas, so covered parts come out as the window would draw them. Systems before
// Windows 8.1 refuse the full-content flag and get the plain call. The print counts only
// where it painted every pixel of the part wanted: a call may report success yet paint
// nothing or only some (Wine's PrintWindow asks the window to paint into a device
// context, which a window of another process cannot reach, and prints no frames).
bool PrintInto(HWND hwnd, DibCanvas& canvas, const Rect& part, bool frame) {
  const UINT flags = frame ? 0 : kPrintClientOnly;
  canvas.FillUnpainted();
  if (!::PrintWindow(hwnd, canvas.dc(), flags | kPrintFullContent) &&
      !::PrintWindow(hwnd, canvas.dc(), flags)) {
    return false;
  }
  return canvas.FullyPainted(part);
}

// Whether a shown window above hwnd's top-level window overlaps the screen rectangle.
bool Covered(HWND hwnd, const Rect& screen) {
  HWND top = ::GetAncestor(hwnd, GA_ROOT);
  for (HWND above = ::GetWindow(top, GW_HWNDPREV); above; above = ::GetWindow(above, GW_HWNDPREV)) {
    RECT r;
    if (::IsWindowVisible(above) && !::IsIconic(above) && ::GetWindowRect(above, &r) &&
        !IsEmpty(Intersect(screen, {r.left, r.top, r.right, r.bottom}))) {
      return true;
    }
  }
  return false;
}

// The part (in canvas coordinates, the canvas's corner at origin on the screen) as the
// screen shows it: only where the window shows there itself, shown, not minimised, not
// covered by another window and wholly on the screen. Otherwise the screen holds another
// window's pixels, or none, and the capture fails.
bool CopyFromScreen(HWND hwnd, DibCanvas& canvas, const Rect& part, POINT origin,
                    const Rect& screenRect) {
  const Rect onScreen{origin.x + part.left, origin.y + part.top, origin.x + part.right,
                      origin.y + part.bottom};
  if (!::IsWindowVisible(hwnd) || ::IsIconic(::GetAncestor(hwnd, GA_ROOT)) ||
      Intersect(onScreen, screenRect) != onScreen || Covered(hwnd, onScreen)) {
    return false;
  }
  WindowDc source(nullptr);
  return source.get() && ::BitBlt(canvas.dc(), part.left, part.top, part.Width(), part.Height(),
                                  source.get(), onScreen.left, onScreen.top, SRCCOPY | CAPTUREBLT);
}

// The window prints itself, or else the screen shows it; part is in the coordinates of a
// canvas of size whose corner lies at origin on the screen.
bool CaptureInto(HWND hwnd, const Rect& size, const Rect& part, POINT origin, bool frame,
                 const Rect& screenRect, Image& image) {
  WindowDc screen(nullptr);
  if (!screen.get()) return false;
  DibCanvas canvas(screen.get(), size.Width(), size.Height());
  if (!canvas.ok()) return false;
  if (!PrintInto(hwnd, canvas, part, frame) &&
      !CopyFromScreen(hwnd, canvas, part, origin, screenRect)) {
    return false;
  }
  canvas.CopyTo(part, image);
  return true;
}

}  // namespace

// The part of the rectangle inside the client area is kept.
bool Win32Desktop::CaptureWindow(platform::Hwnd hwnd, const Rect& client, Image& image) {
  image = Image{};
  Rect size;
  if (!IsWindow(hwnd) || !GetClientRect(hwnd, size)) return false;
  Rect area = Intersect(client, size);
  if (IsEmpty(area)) return false;
  HWND h = ToHwnd(hwnd);
  POINT origin{0, 0};
  if (!::ClientToScreen(h, &origin)) return false;
  return CaptureInto(h, size, area, origin, false, ScreenRect(), image);
}

// As CaptureWindow, for the whole window rectangle with its frame.
bool Win32Desktop::CaptureWindowFrame(platform::Hwnd hwnd, const Rect& area, Image& image) {
  image = Image{};
  Rect window;
  if (!IsWindow(hwnd) || !GetWindowRect(hwnd, window)) return false;
  const Rect size{0, 0, window.Width(), window.Height()};
  const Rect part = Intersect(area, size);
  if (IsEmpty(part)) return false;
  return CaptureInto(ToHwnd(hwnd), size, part, POINT{window.left, window.top}, true, ScreenRect(),
                     image);
}

// COLORREF is red in the low byte, then green, then blue: a script colour number as it is.
std::optional<uint32_t> Win32Desktop::ScreenPixel(platform::Point screen) {
  WindowDc dc(nullptr);
  if (!dc.get()) return std::nullopt;
  COLORREF color = ::GetPixel(dc.get(), screen.x, screen.y);
  if (color == CLR_INVALID) return std::nullopt;
  return static_cast<uint32_t>(color);
}

}  // namespace kestrix::win32

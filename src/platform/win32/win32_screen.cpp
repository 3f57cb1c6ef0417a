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
  bool Painted() const {
    ::GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits_);
    return std::any_of(pixels, pixels + static_cast<size_t>(width_) * height_,
                       [](uint32_t p) { return p != kUnpainted; });
  }
  bool FullyPainted() const {
    ::GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits_);
    return std::none_of(pixels, pixels + static_cast<size_t>(width_) * height_,
                        [](uint32_t p) { return p == kUnpainted; });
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
// Windows 8.1 refuse the full-content flag and get the plain call. A call that reports
// success yet paints nothing fails too (Wine's PrintWindow asks the window to paint into a
// device context, which a window of another process cannot reach).
bool PrintInto(HWND hwnd, DibCanvas& canvas, bool frame = false) {
  const UINT part = frame ? 0 : kPrintClientOnly;
  canvas.FillUnpainted();
  if (!::PrintWindow(hwnd, canvas.dc(), part | kPrintFullContent) &&
      !::PrintWindow(hwnd, canvas.dc(), part)) {
    return false;
  }
  return frame ? canvas.FullyPainted() : canvas.Painted();
}

// The client area (or, with frame, the whole window) as it is on the screen: what covers
// the window shows too, so this serves only where the window cannot print itself, and
// only while it is shown.
bool CopyFromScreen(HWND hwnd, DibCanvas& canvas, const Rect& size, bool frame = false) {
  if (!::IsWindowVisible(hwnd) || ::IsIconic(hwnd)) return false;
  WindowDc source(hwnd, frame ? WindowDc::kWholeWindow : WindowDc::kClientArea);
  return source.get() && ::BitBlt(canvas.dc(), 0, 0, size.Width(), size.Height(), source.get(),
                                  0, 0, SRCCOPY | CAPTUREBLT);
}

}  // namespace

// The part of the rectangle inside the client area is kept.
bool Win32Desktop::CaptureWindow(platform::Hwnd hwnd, const Rect& client, Image& image) {
  image = Image{};
  Rect size;
  if (!IsWindow(hwnd) || !GetClientRect(hwnd, size)) return false;
  Rect area = Intersect(client, size);
  if (IsEmpty(area)) return false;
  WindowDc screen(nullptr);
  if (!screen.get()) return false;
  DibCanvas canvas(screen.get(), size.Width(), size.Height());
  if (!canvas.ok()) return false;
  HWND h = ToHwnd(hwnd);
  if (!PrintInto(h, canvas) && !CopyFromScreen(h, canvas, size)) return false;
  canvas.CopyTo(area, image);
  return true;
}

// As CaptureWindow, for the whole window rectangle with its frame.
bool Win32Desktop::CaptureWindowFrame(platform::Hwnd hwnd, const Rect& area, Image& image) {
  image = Image{};
  Rect window;
  if (!IsWindow(hwnd) || !GetWindowRect(hwnd, window)) return false;
  const Rect size{0, 0, window.Width(), window.Height()};
  const Rect part = Intersect(area, size);
  if (IsEmpty(part)) return false;
  WindowDc screen(nullptr);
  if (!screen.get()) return false;
  DibCanvas canvas(screen.get(), size.Width(), size.Height());
  if (!canvas.ok()) return false;
  HWND h = ToHwnd(hwnd);
  if (!PrintInto(h, canvas, true) && !CopyFromScreen(h, canvas, size, true)) return false;
  canvas.CopyTo(part, image);
  return true;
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

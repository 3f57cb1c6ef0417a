#include "window/screenshot.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "base/cp1251.h"
#include "base/file_paths.h"
#include "base/local_time.h"
#include "base/message_catalog.h"
#include "base/numbers.h"
#include "engine/message_ids.h"

namespace kestrix::window {

namespace {

namespace fs = std::filesystem;
using platform::Hwnd;
using platform::Image;
using platform::Rect;

constexpr size_t kMinimumDigits = 3;
// The settings file's numbers for the hot key's sources.
constexpr int kWholeScreenType = 1, kWorkWindowType = 2, kActiveWindowType = 4;
// A dated name moves on a second at a time; this many taken names in a row is no clock.
constexpr int kDatedTries = 1000;

// Signs and blanks are refused here, before any parsing, and so is an empty text: "pic.bmp" has
// nothing between the name and the dot and therefore carries no number.
bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The number of a file named "pic", digits, "." and anything; nothing for other names
// and for numbers too large to count.
std::optional<int64_t> PictureNumber(const std::string& name) {
  // For "Pic012.bmp" the first dot is at index 6, so the digits are the three characters from
  // index 3, "012", and the result is 12. "Picture1.bmp" fails the digit test.
  if (name.size() < 4 || Lower1251(name.substr(0, 3)) != "pic") return std::nullopt;
  const size_t dot = name.find('.', 3);
  if (dot == std::string::npos) return std::nullopt;
  const std::string digits = name.substr(3, dot - 3);
  if (!IsDigits(digits)) return std::nullopt;
  std::optional<int32_t> n = ParseInt32(digits);
  if (!n) return std::nullopt;
  return *n;
}

// Pads but never cuts: 7 becomes "007", while 1000 stays as it is.
std::string Padded(int64_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < kMinimumDigits) digits.insert(0, kMinimumDigits - digits.size(), '0');
  return digits;
}

// An empty folder text stands for the current directory. The overload with an error code answers
// false on a failure instead of throwing, which leads to NoName rather than OtherFailure.
bool IsFolder(const std::string& folder) {
  std::error_code error;
  return fs::is_directory(FileSystemPath(folder.empty() ? "." : folder), error);
}

bool Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(FileSystemPath(path), error);
}

std::string DateTimeText(std::time_t t) {
  const std::tm local = LocalTimeOf(t);
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d_%02d.%02d.%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// The folder the hot key saves into: the folder part of the setting, relative to the
// program's folder unless it is a whole path.
std::string ScreenshotFolder(const std::string& setting, const std::string& programFolder) {
  std::string folder = FolderPart(setting);
  if (programFolder.empty() || !FileSystemPath(folder).is_relative()) return folder;
  std::string base = programFolder;
  if (base.back() != '\\' && base.back() != '/') base += NativeSeparator();
  return base + folder;
}

Hwnd WindowOrForeground(platform::Desktop& desktop, Hwnd window) {
  return window != 0 ? window : desktop.GetForegroundWindow();
}

// The width is widened before the multiplication, so the product is formed in size_t and not in
// int. A capture that reports success but delivers the wrong number of pixels counts as failed.
bool HasPixels(const Image& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() == static_cast<size_t>(image.width) * image.height;
}

// The whole window with its frame.
bool CaptureWholeWindow(platform::Desktop& desktop, Hwnd window, Image& image) {
  // Only the size of this rectangle is used: the area handed to CaptureWindowFrame starts at 0, 0
  // because it is relative to the window, not to the screen.
  Rect rect;
  if (window == 0 || !desktop.GetWindowRect(window, rect)) return false;
  return desktop.CaptureWindowFrame(window, {0, 0, rect.Width(), rect.Height()}, image) &&
         HasPixels(image);
}

bool CaptureForHotKey(platform::Desktop& desktop, ScreenshotSource source, Hwnd workWindow,
                      Image& image) {
  switch (source) {
    case ScreenshotSource::WholeScreen:
      return desktop.CaptureScreen(desktop.ScreenRect(), image) && HasPixels(image);
    case ScreenshotSource::WorkWindow:
      return CaptureWholeWindow(desktop, WindowOrForeground(desktop, workWindow), image);
    case ScreenshotSource::ActiveWindow:
      return CaptureWholeWindow(desktop, desktop.GetForegroundWindow(), image);
  }
  return false;
}

ScreenshotResult TakeScreenshotOrThrow(platform::Desktop& desktop,
                                       const ScreenshotSettings& settings, Hwnd workWindow,
                                       const std::string& programFolder, std::time_t now) {
  const std::string folder = ScreenshotFolder(settings.folder, programFolder);
  // The name is settled before the capture, so a folder that cannot be used ends the call without
  // touching the screen. It has no extension yet; that is added from the format below.
  const std::optional<std::string> name =
      settings.dated ? NextDatedName(folder, now) : NextNumberedName(folder);
  if (!name) return {ScreenshotStatus::NoName, ""};
  Image image;
  if (!CaptureForHotKey(desktop, settings.source, workWindow, image)) {
    return {ScreenshotStatus::CaptureFailed, ""};
  }
  const std::string path = *name + (settings.format == ImageFormat::Jpeg ? ".jpg" : ".bmp");
  if (WriteImageFile(FileSystemPath(path), image, settings.format, settings.jpegQuality) !=
      WriteResult::Written) {
    return {ScreenshotStatus::SaveFailed, ""};
  }
  return {ScreenshotStatus::Saved, path};
}

}  // namespace

ScreenshotSource SourceFromScreenType(int64_t screenType, ScreenshotSource formChoice) {
  if (screenType == kWorkWindowType) return ScreenshotSource::WorkWindow;
  if (screenType == kActiveWindowType) return ScreenshotSource::ActiveWindow;
  return formChoice;
}

int ScreenTypeOf(ScreenshotSource source) {
  switch (source) {
    case ScreenshotSource::WorkWindow:
      return kWorkWindowType;
    case ScreenshotSource::ActiveWindow:
      return kActiveWindowType;
    case ScreenshotSource::WholeScreen:
      break;
  }
  return kWholeScreenType;
}

// The closing "\" matters to FolderPart: "D:\Shots" would be cut to "D:\", while "D:\Shots\" is
// kept whole.
std::string ClosedFolderText(const std::string& text) {
  return !text.empty() && text.back() == '\\' ? text : text + "\\";
}

std::string FolderPart(const std::string& folder) {
  const size_t cut = folder.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
}

std::optional<std::string> NextNumberedName(const std::string& folder) {
  if (!IsFolder(folder)) return std::nullopt;
  std::error_code error;
  fs::directory_iterator it(FileSystemPath(folder.empty() ? "." : folder), error);
  if (error) return std::nullopt;
  // Starting from 0 makes the first name "Pic001". Gaps are not filled: with Pic001 and Pic005
  // present the next is Pic006. Numbers come from ParseInt32, so adding one cannot overflow the
  // 64-bit value.
  int64_t largest = 0;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return std::nullopt;
    const std::u8string name = it->path().filename().u8string();
    const std::optional<int64_t> n = PictureNumber(
        Utf8ToCp1251(std::string_view(reinterpret_cast<const char*>(name.data()), name.size())));
    if (n && *n > largest) largest = *n;
  }
  return folder + "Pic" + Padded(largest + 1);
}

std::optional<std::string> NextDatedName(const std::string& folder, std::time_t now) {
  if (!IsFolder(folder)) return std::nullopt;
  for (int step = 0; step < kDatedTries; ++step) {
    const std::string name = folder + "Pic" + DateTimeText(now + step);
    // Both extensions are tested whatever format is about to be saved, so a BMP and a JPEG never
    // share a dated name. The name has no year, so a picture from the same moment of another year
    // also pushes the time on.
    if (!Exists(name + ".bmp") && !Exists(name + ".jpg")) return name;
  }
  return std::nullopt;
}

ScreenshotResult TakeScreenshot(platform::Desktop& desktop, const ScreenshotSettings& settings,
                                Hwnd workWindow, const std::string& programFolder,
                                std::time_t now) {
  try {
    // Running out of memory arrives here as std::bad_alloc, which derives from std::exception, so
    // the caller gets a status instead of an exception.
    return TakeScreenshotOrThrow(desktop, settings, workWindow, programFolder, now);
  } catch (const std::exception&) {
    return {ScreenshotStatus::OtherFailure, ""};
  }
}

std::string ScreenshotFailureText(ScreenshotStatus status) {
  switch (status) {
    case ScreenshotStatus::Saved:
      return "";
    case ScreenshotStatus::NoName:
      return CatalogText(MessageId::kNoScreenshotPath);
    case ScreenshotStatus::CaptureFailed:
      return CatalogText(MessageId::kScreenNotCopied);
    case ScreenshotStatus::SaveFailed:
      return CatalogText(MessageId::kScreenCopyNotSaved);
    case ScreenshotStatus::OtherFailure:
      break;
  }
  return CatalogText(MessageId::kScreenshotFailed);
}

CaptureArea CorrectArea(CaptureArea a, int64_t sourceWidth, int64_t sourceHeight,
                        int64_t screenWidth, int64_t screenHeight) {
  // The size is corrected from the x as asked, before x itself is changed below. On a source 800
  // wide, x 700 with width 200 reaches 900 and is cut to 100; x 900 with width 0 gives -100, which
  // captures nothing.
  if (a.width == 0 || a.x + a.width > sourceWidth) a.width = sourceWidth - a.x;
  if (a.height == 0 || a.y + a.height > sourceHeight) a.height = sourceHeight - a.y;
  if (a.width > 2 * screenWidth || a.width < -2 * screenWidth) a.width = screenWidth;
  if (a.height > 2 * screenHeight || a.height < -2 * screenHeight) a.height = screenHeight;
  // A negative x becomes the screen width too. On a screen 1920 wide, x -10 with width 100 ends as
  // x 1920, and the clipping in CaptureRectangle then finds no columns left.
  if (a.x < 0 || a.x > 2 * screenWidth) a.x = screenWidth;
  if (a.y < 0 || a.y > 2 * screenHeight) a.y = screenHeight;
  return a;
}

bool CaptureRectangle(platform::Desktop& desktop, int64_t window, Hwnd workWindow,
                      CaptureArea asked, Image& image) {
  const Rect screen = desktop.ScreenRect();
  Rect source = screen;
  Hwnd hwnd = 0;
  if (window != 0) {
    hwnd = window == 1 ? WindowOrForeground(desktop, workWindow) : static_cast<Hwnd>(window);
    // A window of 0 has to stop here, because from this point on hwnd == 0 means that the screen
    // is the source.
    if (hwnd == 0 || !desktop.GetWindowRect(hwnd, source)) return false;
  }
  const CaptureArea a =
      CorrectArea(asked, source.Width(), source.Height(), screen.Width(), screen.Height());
  // Only the part of the rectangle on the source exists; nothing is made up for the rest.
  const int64_t left = std::max<int64_t>(a.x, 0), top = std::max<int64_t>(a.y, 0);
  const int64_t right = std::min<int64_t>(a.x + a.width, source.Width());
  const int64_t bottom = std::min<int64_t>(a.y + a.height, source.Height());
  if (right <= left || bottom <= top) return false;
  const Rect area{static_cast<int32_t>(left), static_cast<int32_t>(top),
                  static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
  // The area is relative to the source, while CaptureScreen takes desktop coordinates, so the
  // screen's own origin is added. With a screen that starts at -1920, a left edge of 100 becomes
  // -1820.
  const bool captured =
      hwnd == 0 ? desktop.CaptureScreen({source.left + area.left, source.top + area.top,
                                         source.left + area.right, source.top + area.bottom},
                                        image)
                : desktop.CaptureWindowFrame(hwnd, area, image);
  return captured && HasPixels(image);
}

}  // namespace kestrix::window

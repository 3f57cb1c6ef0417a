#pragma once
// Screenshots: the screenshot hot key's capture into a folder with generated names, and
// the capture of a chosen rectangle that the printscreen command saves. Both capture
// through the desktop's screen services; a capture that fails is reported as a failure
// and never saved as an empty or black picture. Files are replaced in one step, so a
// failed save leaves no partial picture.
//
// No interface toolkit is used here: the main window passes in its settings and the
// current script's work window, and shows the text of a failure.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "window/image_writers.h"

namespace kestrix::window {

enum class ScreenshotSource { WholeScreen, WorkWindow, ActiveWindow };

// The options of the screenshot group of the main window.
struct ScreenshotSettings {
  std::string folder = "C:\\";                              // edScr; its folder part is used
  bool dated = false;                                       // cbDate: names by date and time
  ImageFormat format = ImageFormat::Bmp;                    // rbBmp / rbJpg
  int jpegQuality = kDefaultJpegQuality;                    // SpinEdit1, 1 to 100
  ScreenshotSource source = ScreenshotSource::WholeScreen;  // the "Сохранять скриншот..." choice
};

// The settings file keeps the choice as a number: 1 the whole screen, 2 the work window,
// 4 the active window. Reading, 2 and 4 choose their source and any other value leaves
// the form's choice.
ScreenshotSource SourceFromScreenType(int64_t screenType, ScreenshotSource formChoice);
int ScreenTypeOf(ScreenshotSource source);

// The folder field's text once the user leaves it: a "\" is appended when it does not end
// with one.
std::string ClosedFolderText(const std::string& text);

// The folder part of a folder text: everything up to and including the last "\", "/" or
// ":"; empty when there is none.
std::string FolderPart(const std::string& folder);

// The next numbered name in a folder (code page 1251 names): "Pic" and one more than the
// largest number of the folder's files named "pic" (any case), digits and a "." , written
// with at least three digits ("Pic001" in a folder without such files).
std::optional<std::string> NextNumberedName(const std::string& folder);

// "Pic" with the local date and time as "dd.mm_hh.nn.ss"; while a picture of that name
// exists in the folder (".bmp" or ".jpg"), the time a second later is used, so a second
// screenshot within one second does not replace the first.
std::optional<std::string> NextDatedName(const std::string& folder, std::time_t now);

enum class ScreenshotStatus {
  Saved,
  NoName,         // the folder cannot be listed, or no free name was found
  CaptureFailed,  // the screen or the window could not be captured
  SaveFailed,     // the picture could not be encoded or written
  OtherFailure,   // anything else (memory)
};

struct ScreenshotResult {
  ScreenshotStatus status = ScreenshotStatus::OtherFailure;
  std::string path;  // the file written (code page 1251), when saved
};

// The screenshot hot key: names the file, captures what the settings choose (the work
// window is the current script's, 0 when it has none; the foreground window stands in
// for it then) and saves it. A relative folder lies in programFolder.
ScreenshotResult TakeScreenshot(platform::Desktop& desktop, const ScreenshotSettings& settings,
                                platform::Hwnd workWindow, const std::string& programFolder,
                                std::time_t now);

// The text of the message box the main window shows for a failure (code page 1251), with
// the caption kScreenshotErrorCaption; empty for Saved.
std::string ScreenshotFailureText(ScreenshotStatus status);
inline constexpr const char* kScreenshotErrorCaption = "Kestrix Error Message";

// ---------------------------------------------------------------------------------------
// A rectangle of the screen or of a window (printscreen).

// The rectangle asked for, after the corrections of sizes that are 0 or do not fit and of
// values far outside the screen, relative to the source's top-left corner. The sizes may
// still be 0 or negative: such a rectangle captures nothing.
struct CaptureArea {
  int64_t x = 0, y = 0, width = 0, height = 0;
};
CaptureArea CorrectArea(CaptureArea asked, int64_t sourceWidth, int64_t sourceHeight,
                        int64_t screenWidth, int64_t screenHeight);

// Captures the part of the corrected rectangle that lies on the source: window 0 is the
// screen, window 1 the work window (or the foreground window when there is none), any
// other value a window handle, with its frame. False when nothing could be captured.
bool CaptureRectangle(platform::Desktop& desktop, int64_t window, platform::Hwnd workWindow,
                      CaptureArea asked, platform::Image& image);

}  // namespace kestrix::window

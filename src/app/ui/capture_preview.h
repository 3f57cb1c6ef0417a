#pragma once
// The capture preview: a sizeable tool window of the main window with one image that
// fills it. While it is visible, every capture a script makes is shown in it.
#include <QLabel>
#include <QWidget>
#include <atomic>
#include <string>

#include "platform/desktop.h"

namespace kestrix::ui {

class CapturePreview : public QWidget {
 public:
  explicit CapturePreview(QWidget* owner);

  // Safe from any thread: whether captures should be sent here at all.
  bool Shown() const { return shown_.load(); }
  // On the interface thread: shows the image when the window is visible.
  void ShowImage(const platform::Image& image);

  // "left,top,client width,client height"; a malformed text leaves the window as it is.
  void SetPlacement(const std::string& text);
  std::string Placement() const;

  QLabel* image() const { return image_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QLabel* image_;
  std::atomic<bool> shown_{false};
};

}  // namespace kestrix::ui

/*
 * Turns captured pixels into a pixmap that fills a tool window, and turns the window's position
 * into text and back. ShowImage drops pictures while the window is hidden, and the show and hide
 * events keep shown_ in step so that Shown can be asked from other threads. SetPlacement accepts
 * only text that FourNumbers splits into exactly four integers, the same form that Placement
 * writes.
 */
#include "app/ui/capture_preview.h"

#include <QImage>
#include <QPixmap>
#include <QVBoxLayout>
#include <optional>
#include <string_view>
#include <vector>

#include "base/numbers.h"

namespace kestrix::ui {

namespace {

// Splits at commas: "10,20,300,400" gives {10, 20, 300, 400}. A piece that does not parse fails
// the whole text, and so does a fifth number, caught before it is stored.
std::optional<std::vector<int>> FourNumbers(const std::string& text) {
  std::vector<int> numbers;
  size_t from = 0;
  for (;;) {
    const size_t comma = text.find(',', from);
    const size_t length = comma == std::string::npos ? std::string::npos : comma - from;
    std::optional<int32_t> n = ParseInt32(std::string_view(text).substr(from, length));
    if (!n || numbers.size() == 4) return std::nullopt;
    numbers.push_back(*n);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (numbers.size() != 4) return std::nullopt;
  return numbers;
}

}  // namespace

CapturePreview::CapturePreview(QWidget* owner) : QWidget(owner, Qt::Tool) {
  setObjectName("fmCapturePreview");
  setWindowTitle("Kestrix: capture preview");
  // Until a script captures, the window says what it is for.
  auto* note = new QLabel(
      "While this window is open it shows each area a running script reads: the pixels of "
      "color and findcolor, the part of the screen findimage searches. Start a script "
      "with one of them to fill it.",
      this);
  note->setObjectName("lCapturePreviewNote");
  note->setWordWrap(true);
  note->setMargin(4);
  image_ = new QLabel(this);
  image_->setObjectName("imgCapturePreview");
  image_->setScaledContents(true);
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(note);
  fill->addWidget(image_, 1);
  setGeometry(100, 100, 200, 200);
}

void CapturePreview::ShowImage(const platform::Image& picture) {
  if (!isVisible() || picture.width <= 0 || picture.height <= 0) return;
  // The pixels are 0xAARRGGBB words, as a 32-bit image holds them.
  QImage copy(picture.width, picture.height, QImage::Format_RGB32);
  // Copied row by row through scanLine, since QImage finds the start of each row itself.
  for (int32_t y = 0; y < picture.height; ++y) {
    auto* line = reinterpret_cast<uint32_t*>(copy.scanLine(y));
    for (int32_t x = 0; x < picture.width; ++x) line[x] = picture.At(x, y);
  }
  image_->setPixmap(QPixmap::fromImage(copy));
}

void CapturePreview::SetPlacement(const std::string& text) {
  std::optional<std::vector<int>> n = FourNumbers(text);
  // The first two numbers may be negative, as on a screen left of the main one; width and height
  // must be positive.
  if (!n || (*n)[2] <= 0 || (*n)[3] <= 0) return;
  setGeometry((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
}

std::string CapturePreview::Placement() const {
  // geometry() leaves out the window frame, as setGeometry does, so a saved placement restores
  // without drifting.
  const QRect r = geometry();
  return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
         std::to_string(r.width()) + "," + std::to_string(r.height());
}

void CapturePreview::showEvent(QShowEvent* event) {
  shown_ = true;
  QWidget::showEvent(event);
}

void CapturePreview::hideEvent(QHideEvent* event) {
  shown_ = false;
  QWidget::hideEvent(event);
}

}  // namespace kestrix::ui

/*
 * Converts a script's search rectangle into the rectangle to read plus the offset that turns a hit
 * there back into script coordinates, then writes finished hits to a script array. Source and
 * report are set together: a shift of one needs the opposite shift of the other.
 */
#include "inspect/search_request.h"

#include "base/words.h"
#include "engine/stores.h"
#include "inspect/capture.h"

namespace kestrix::inspect {

using platform::Point;
using platform::Rect;

AreaFailure ResolveSearchArea(TScanThread& runner, int64_t type, bool abs, const Rect& written,
                              SearchArea& area) {
  platform::Desktop& desktop = runner.env().desktop;
  area.type = type;
  area.source = written;
  area.report = {runner.FindOffsetX.load(), runner.FindOffsetY.load()};
  if (type > kCaptureScreen) {
    area.window = static_cast<platform::Hwnd>(type);
    Rect frame;
    std::optional<Point> client = ClientOffset(desktop, area.window);
    if (!client || !desktop.GetWindowRect(area.window, frame)) return AreaFailure::Capture;
    // Hits are relative to the frame's corner. With the client area at (8, 31) inside a frame at
    // (200, 50), a hit at (108, 131) is reported as (100, 100), or as (308, 181) with abs.
    Point corner = abs ? Point{frame.left, frame.top} : Point{-client->x, -client->y};
    area.report.x += corner.x;
    area.report.y += corner.y;
    return AreaFailure::None;
  }
  if (abs) return AreaFailure::None;
  Point origin{0, 0};
  if (!desktop.ClientToScreen(runner.LineWorkWindow, origin)) return AreaFailure::Arguments;
  area.source = {written.left + origin.x, written.top + origin.y, written.right + origin.x,
                 written.bottom + origin.y};
  // Undoes the shift just applied to source: with origin.x 300, a written left of 10 is read at
  // 310 and reported as 10.
  area.report.x -= origin.x;
  area.report.y -= origin.y;
  return AreaFailure::None;
}

void StoreResultRows(const functions::ArrayName& array,
                     const std::vector<std::vector<int64_t>>& rows, size_t columns) {
  TScanThread& store = *array.store;
  FindVar(store, VarKind::Array, array.name);
  // Dropping to 0 rows first keeps old rows from outliving a shorter or empty result.
  SetArraySize(store, array.name, 0, columns);
  if (rows.empty()) return;
  size_t index = FindVar(store, VarKind::Array, array.name, rows.size(), columns);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < columns; ++c) {
      StoreVar(store, VarKind::Array, index, r + 1, c + 1, std::to_string(rows[r][c]));
    }
  }
}

std::string WordOf(const std::string& text, int n) {
  return RawWord(text, n).text;
}

}  // namespace kestrix::inspect

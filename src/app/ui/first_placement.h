#pragma once
// The main window's size and place at its first start: large enough for a real script
// and its variables, never larger than the screen, in the middle of it.
#include <QRect>
#include <QSize>

namespace kestrix::ui {

// The lines the editor shows and the variables the grid shows at the first start.
constexpr int kFirstEditorLines = 25;
constexpr int kFirstGridRows = 8;
// The main window's smallest size.
constexpr QSize kMainWindowMinimum{241, 343};

// The window's own rectangle (its frame not counted) for a wanted client size: at least
// the minimum, cut to the room the screen leaves inside `frame` pixels of title bar and
// border, centred on the screen.
QRect FirstGeometry(QSize wanted, QRect available, QMargins frame);

}  // namespace kestrix::ui

#pragma once
// The font dialog with effects and an Apply button: OK and Apply both hand the chosen font
// over at once; the editor uses it here, the log window later.
#include <QFont>
#include <functional>

class QWidget;

namespace kestrix::ui {

// Opens the dialog on `current` and blocks until it closes; `apply` receives the font on
// Apply and on OK. True when the dialog ended with OK.
bool ChooseFont(QWidget* parent, const QFont& current,
                const std::function<void(const QFont&)>& apply);

}  // namespace kestrix::ui

#pragma once
// Applying a language to a window: every row of the control table whose control the
// window holds gets its text from the current language. Each window calls it on itself
// when it is built and whenever the language changes.
#include <QString>

class QMenu;
class QWidget;

namespace kestrix::ui {

// The number of rows that found their control.
int ApplyLanguageTable(QWidget& window);

// Qt's standard edit menu (undo, cut, copy, paste, delete, select all) in the current
// language; each item keeps its shortcut.
void TranslateStandardEditMenu(QMenu& menu);

// Message n of the current language for the Qt interface.
QString CatalogText(int n);

}  // namespace kestrix::ui

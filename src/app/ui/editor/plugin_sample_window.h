#pragma once
// The tool window that shows sample plug-in sources, one tab a language. Made at its first
// use and never destroyed: showing it again toggles it, Escape and its close button hide it.
#include <QWidget>

namespace kestrix::ui {

class PluginSampleWindow : public QWidget {
 public:
  explicit PluginSampleWindow(QWidget* parent);
  void Toggle();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

// The samples' texts as the window shows them: the C source and the C++ source.
QString PluginSampleText(const QString& language);

}  // namespace kestrix::ui

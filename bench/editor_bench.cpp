// The script editor on a long script: opening 100 000 lines with highlighting, and one
// typed character at the end of them, under the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "app/ui/editor/script_code_editor.h"

namespace {

QApplication& Application() {
  static int argc = 1;
  static char name[] = "bench_editor";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

std::vector<std::string> LongScript(int count) {
  const std::vector<std::string> pattern = {"set #i 10 // count",
                                            "if #i > 5",
                                            "  left 100 200",
                                            "else",
                                            "  send $text.1 'a''b'",
                                            "end_if",
                                            "(* a note",
                                            "  over lines",
                                            "*)",
                                            "{$define} wait 100"};
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(pattern[static_cast<size_t>(i) % pattern.size()]);
  return lines;
}

constexpr int kLines = 100000;

void BM_OpenLongScript(benchmark::State& state) {
  QApplication& app = Application();
  const std::vector<std::string> lines = LongScript(kLines);
  kestrix::ui::ScriptCodeEditor editor(nullptr);
  editor.widget()->resize(800, 600);
  editor.widget()->show();
  for (auto _ : state) {
    editor.SetLines(lines);
    app.processEvents();
    state.PauseTiming();
    editor.Clear();
    app.processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenLongScript)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_KeystrokeAtTheEnd(benchmark::State& state) {
  QApplication& app = Application();
  kestrix::ui::ScriptCodeEditor editor(nullptr);
  editor.widget()->resize(800, 600);
  editor.widget()->show();
  editor.SetLines(LongScript(kLines));
  editor.MarkLine(kLines - 1);
  editor.SetCaret(1000, kLines - 1);
  app.processEvents();
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(&editor.edit(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(&editor.edit(), &release);
    app.processEvents();
  }
}
BENCHMARK(BM_KeystrokeAtTheEnd)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

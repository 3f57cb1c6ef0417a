#include "app/ui/editor/plugin_sample_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/ui/text_convert.h"
#include "base/message_catalog.h"

namespace kestrix::ui {

// The sources, compiled in by the build (samples/plugin_samples.cpp.in).
extern const char* const kSamplePluginC;
extern const char* const kSamplePluginCpp;

namespace {

constexpr int kMessageCaption = 382;

QString Caption() {
  const std::string text = MessageCatalog::Text(kMessageCaption);
  return text.empty() ? QString::fromUtf8("Пример плагина") : FromCp1251(text);
}

}  // namespace

QString PluginSampleText(const QString& language) {
  return QString::fromUtf8(language == "C" ? kSamplePluginC : kSamplePluginCpp);
}

PluginSampleWindow::PluginSampleWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName("fmPluginSample");
  setWindowTitle(Caption());
  resize(452, 584);
  auto* tabs = new QTabWidget(this);
  for (const char* language : {"C", "C++"}) {
    auto* memo = new QPlainTextEdit(tabs);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    memo->setPalette(palette);
    QFont font("Courier New");
    font.setStyleHint(QFont::Monospace);
    memo->setFont(font);
    memo->setPlainText(PluginSampleText(language));
    tabs->addTab(memo, language);
  }
  (new QVBoxLayout(this))->addWidget(tabs);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->geometry().center() - rect().center());
  }
}

void PluginSampleWindow::Toggle() {
  if (isVisible()) {
    hide();
    return;
  }
  show();
  raise();
  auto* tabs = findChild<QTabWidget*>();
  tabs->setCurrentIndex(0);
  tabs->widget(0)->setFocus();
}

void PluginSampleWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return hide();
  QWidget::keyPressEvent(event);
}

void PluginSampleWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

}  // namespace kestrix::ui

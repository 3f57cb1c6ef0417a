/*
 * Shows the manual and the change history as one Markdown text and searches in it. The constructor
 * builds the find row above the text view but leaves the view blank; ShowHelp fills it and sets
 * the title. The button and Enter both lead to bFindNextClick, which packs the fields into a
 * FindQuery for the finder. That finder is held by reference and must outlive the window.
 */
#include "app/ui/help/help_window.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "app/ui/text_convert.h"
#include "base/message_catalog.h"

// The texts are compiled into this static library: their registration is called for,
// outside any namespace as the resource compiler's functions are.
static void InitHelpTexts() {
  Q_INIT_RESOURCE(help_texts);
}

namespace kestrix::ui {

namespace {

constexpr int kHelpMessage = 423, kHistoryMessage = 238;

QString Resource(const char* name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace

// An empty text is not searched for and counts as not found. The search starts at the view's
// caret, or past the selected match, so repeated calls walk through the text; at its end they fail
// and do not wrap round.
bool DocumentFinder::FindNext(QTextEdit& view, const FindQuery& request) {
  QTextDocument::FindFlags flags;
  if (request.caseSensitive) flags |= QTextDocument::FindCaseSensitively;
  if (!request.down) flags |= QTextDocument::FindBackward;
  const QTextCursor found = request.text.isEmpty()
                                ? QTextCursor()
                                : view.document()->find(request.text, view.textCursor(), flags);
  if (found.isNull()) {
    // Only the selection goes. The caret stays, so a search the other way carries on from here.
    QTextCursor caret = view.textCursor();
    caret.clearSelection();
    view.setTextCursor(caret);
    QApplication::beep();
    return false;
  }
  view.setTextCursor(found);
  view.ensureCursorVisible();
  return true;
}

HelpWindow::HelpWindow(QWidget* owner, TextFinder& finder)
    : QWidget(owner, Qt::Tool), finder_(finder) {
  setObjectName("fHelp");
  auto* column = new QVBoxLayout(this);
  auto* gbFind = new QGroupBox("Найти", this);
  gbFind->setObjectName("gbFind");
  auto* row = new QHBoxLayout(gbFind);
  eFindText_ = new QLineEdit(gbFind);
  eFindText_->setObjectName("eFindText");
  cbCaseSens_ = new QCheckBox("С учетом регистра", gbFind);
  cbCaseSens_->setObjectName("cbCaseSens");
  rbFindUp_ = new QRadioButton("Вверх", gbFind);
  rbFindUp_->setObjectName("rbFindUp");
  rbFindDown_ = new QRadioButton("Вниз", gbFind);
  rbFindDown_->setObjectName("rbFindDown");
  rbFindDown_->setChecked(true);
  bFindNext_ = new QPushButton("Найти далее", gbFind);
  bFindNext_->setObjectName("bFindNext");
  for (QWidget* w : std::initializer_list<QWidget*>{eFindText_, cbCaseSens_, rbFindUp_, rbFindDown_,
                                                    bFindNext_}) {
    row->addWidget(w);
  }
  column->addWidget(gbFind);
  view_ = new QTextBrowser(this);
  view_->setObjectName("mHelp");
  view_->setOpenExternalLinks(true);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette palette = view_->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
  palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
  view_->setPalette(palette);
  column->addWidget(view_, 1);
  QObject::connect(bFindNext_, &QPushButton::clicked, this, [this] { bFindNextClick(); });
  // Enter in the find text finds as the button does.
  QObject::connect(eFindText_, &QLineEdit::returnPressed, this, [this] { bFindNextClick(); });

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    resize(area.width() / 2, area.height() / 2);
    // On a screen of 1920 by 1080 at 0,0 the window is 960 by 540; the centres are 959,539 and
    // 479,269, so it lands at 480,270.
    move(area.center() - rect().center());
  }
}

QString HelpWindow::HelpText() {
  InitHelpTexts();
  // The blank line keeps the start of the history from running into the manual's last paragraph.
  return Resource(":/help/docs/manual.md") + "\n\n" + Resource(":/help/CHANGES.md");
}

void HelpWindow::ShowHelp() {
  view_->setMarkdown(HelpText());
  setWindowTitle(FromCp1251(MessageCatalog::Text(kHelpMessage) + ", " +
                            MessageCatalog::Text(kHistoryMessage)));
  show();
  raise();
  eFindText_->setFocus();
}

void HelpWindow::SetOnTaskbar(bool onTaskbar) {
  // Changing window flags hides a widget, so its visibility has to be read first.
  const bool shown = isVisible();
  setWindowFlag(Qt::Tool, !onTaskbar);
  // Qt::Tool includes the Qt::Window bit; clearing it alone would make the window a child drawn
  // inside its owner.
  setWindowFlag(Qt::Window, true);
  if (shown) show();
}

void HelpWindow::bFindNextClick() {
  finder_.FindNext(
      *view_, FindQuery{eFindText_->text(), cbCaseSens_->isChecked(), rbFindDown_->isChecked()});
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace kestrix::ui

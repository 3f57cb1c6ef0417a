#include "app/ui/log/log_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/log_book.h"
#include "app/ui/text_convert.h"

namespace kestrix::ui {

namespace {

QString PageText(const LogPageLines& page) {
  QStringList lines;
  for (const std::string& line : page.lines()) lines << FromCp1251(line);
  return lines.join('\n');
}

void ScrollToEnd(QPlainTextEdit* page) {
  page->moveCursor(QTextCursor::End);
  page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
}

}  // namespace

LogWindow::LogWindow(QWidget* owner, const LogBook& book, std::function<void()> closeClicked)
    : QWidget(owner, Qt::Window), book_(book), closeClicked_(std::move(closeClicked)) {
  setObjectName("fLog");
  setWindowTitle("Log Window");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  pLog_ = new QStackedWidget(this);
  pLog_->setObjectName("pLog");
  tcLog_ = new QTabBar(this);
  tcLog_->setObjectName("tcLog");
  tcLog_->setShape(QTabBar::RoundedSouth);
  tcLog_->setExpanding(false);
  layout->addWidget(pLog_, 1);
  layout->addWidget(tcLog_);
  pLog_->addWidget(MakePage(LogBook::kCommonPage));
  tcLog_->addTab(kCommonCaption);
  QObject::connect(tcLog_, &QTabBar::currentChanged, this,
                   [this](int index) { OnTabChanged(index); });
  FitTabRow();
}

QPlainTextEdit* LogWindow::MakePage(const std::string& owner) {
  auto* page = new QPlainTextEdit(pLog_);
  page->setObjectName(owner.empty() ? QString("mLog") : "LogView" + FromCp1251(owner));
  page->setReadOnly(true);
  page->setLineWrapMode(QPlainTextEdit::NoWrap);
  page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  page->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  page->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // The tooltip colour, as the pages have always had.
  QPalette palette = page->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
  palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
  page->setPalette(palette);
  page->setPlainText(PageText(book_.Page(owner)));
  pages_[owner] = page;
  return page;
}

void LogWindow::AddPage(const std::string& owner) {
  if (pages_.count(owner)) return;
  pLog_->addWidget(MakePage(owner));
  tcLog_->addTab(FromCp1251(owner));
}

void LogWindow::RemovePage(const std::string& owner) {
  auto found = pages_.find(owner);
  if (owner.empty() || found == pages_.end()) return;
  for (int i = 1; i < tcLog_->count(); ++i) {
    if (ToCp1251(tcLog_->tabText(i)) == owner) {
      tcLog_->removeTab(i);
      break;
    }
  }
  pLog_->removeWidget(found->second);
  found->second->deleteLater();
  pages_.erase(found);
  OnTabChanged(tcLog_->currentIndex());
}

void LogWindow::RenamePage(const std::string& from, const std::string& to) {
  auto found = pages_.find(from);
  if (from.empty() || found == pages_.end() || pages_.count(to)) return;
  QPlainTextEdit* moved = found->second;
  pages_.erase(found);
  pages_[to] = moved;
  moved->setObjectName("LogView" + FromCp1251(to));
  for (int i = 1; i < tcLog_->count(); ++i) {
    if (ToCp1251(tcLog_->tabText(i)) == from) tcLog_->setTabText(i, FromCp1251(to));
  }
}

QPlainTextEdit* LogWindow::page(const std::string& owner) {
  auto found = pages_.find(owner);
  return found == pages_.end() ? nullptr : found->second;
}

void LogWindow::LineAdded(const std::string& owner, const std::string& line, bool trimmed) {
  QPlainTextEdit* shown = page(owner);
  if (!shown) return;
  if (trimmed) {
    Reload(owner);
    return;
  }
  shown->appendPlainText(FromCp1251(line));
}

void LogWindow::Reload(const std::string& owner) {
  if (QPlainTextEdit* shown = page(owner)) {
    shown->setPlainText(PageText(book_.Page(owner)));
    ScrollToEnd(shown);
  }
}

void LogWindow::ReloadAll() {
  for (const auto& [owner, shown] : pages_) Reload(owner);
}

void LogWindow::ShowPage(const std::string& owner) {
  int index = 0;
  for (int i = 1; i < tcLog_->count(); ++i) {
    if (ToCp1251(tcLog_->tabText(i)) == owner) index = i;
  }
  tcLog_->setCurrentIndex(index);
  OnTabChanged(index);
}

std::string LogWindow::ShownPage() const {
  const int index = tcLog_->currentIndex();
  return index <= 0 ? std::string() : ToCp1251(tcLog_->tabText(index));
}

// Tab "M" shows the common page, any other the page of the script it names; the caret
// goes to the end.
void LogWindow::OnTabChanged(int index) {
  const std::string owner = index <= 0 ? std::string() : ToCp1251(tcLog_->tabText(index));
  QPlainTextEdit* shown = page(owner);
  if (!shown) return;
  pLog_->setCurrentWidget(shown);
  ScrollToEnd(shown);
}

void LogWindow::SetPanelFont(const QFont& font) {
  pLog_->setFont(font);
  for (const auto& [owner, shown] : pages_) shown->setFont(font);
  tcLog_->setFont(font);
  FitTabRow();
}

// The row is 20/12 of the font's character height tall.
void LogWindow::FitTabRow() {
  const int height = QFontMetrics(tcLog_->font()).height() * 20 / 12;
  tcLog_->setFixedHeight(std::max(height, tcLog_->sizeHint().height()));
}

void LogWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (closeClicked_) closeClicked_();
}

}  // namespace kestrix::ui

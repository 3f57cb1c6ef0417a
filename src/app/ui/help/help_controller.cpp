#include "app/ui/help/help_controller.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/text_convert.h"
#include "base/message_catalog.h"

#ifndef KESTRIX_PROJECT_PAGE
#define KESTRIX_PROJECT_PAGE ""
#endif

namespace kestrix::ui {

namespace {

constexpr int kAboutCaptionMessage = 437;
constexpr const char* kVersion = "2.36.1";

}  // namespace

AboutBox::AboutBox(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setObjectName("fAbout");
  setWindowTitle(FromCp1251(MessageCatalog::Text(kAboutCaptionMessage)));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(kClientWidth, kClientHeight);
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QString("Kestrix Version ") + kVersion, this);
  title->setObjectName("lVersion");
  QFont big = title->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() + 4);
  title->setFont(big);
  const QString page = HelpController::ProjectPage().toString();
  auto* text = new QLabel(this);
  text->setObjectName("lAbout");
  text->setWordWrap(true);
  text->setOpenExternalLinks(true);
  text->setTextFormat(Qt::RichText);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text->setText(
      "<p>A desktop automation tool for players of Ultima Online: line-oriented scripts "
      "that drive game-client windows with clicks, keys, texts, colour and picture search, "
      "process memory, procedures and hot keys, several scripts at once.</p>"
      "<p>The manual of the script language and of the program is in the Help menu.</p>"
      "<p>Licence and sources: see the project page" +
      (page.isEmpty() ? QString(".") : QString(": <a href=\"%1\">%1</a>").arg(page)) + "</p>");
  column->addWidget(title);
  column->addWidget(text, 1);
}

void AboutBox::PlaceOver(const QWidget& owner) {
  const QRect over = owner.frameGeometry();
  QPoint at = over.center() - QPoint(width() / 2, height() / 2);
  if (const QScreen* screen = owner.screen()) {
    const QRect desk = screen->geometry();
    at.setX(std::max(0, std::min(at.x(), desk.right() + 1 - width())));
    at.setY(std::max(0, std::min(at.y(), desk.bottom() + 1 - height())));
  }
  move(std::max(at.x(), 0), std::max(at.y(), 0));
}

void AboutBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QDialog::keyPressEvent(event);
}

HelpController::HelpController(QWidget* mainWindow, UrlOpener open, BoxShower box)
    : main_(mainWindow), open_(std::move(open)), box_(std::move(box)) {}

void HelpController::ToggleHelp() {
  if (!help_) {
    help_ = new HelpWindow(main_, finder_);
    help_->SetOnTaskbar(helpOnTaskbar_);
  } else if (help_->isVisible()) {
    help_->hide();
    return;
  }
  help_->ShowHelp();
}

void HelpController::SetHelpOnTaskbar(bool onTaskbar) {
  helpOnTaskbar_ = onTaskbar;
  if (help_) help_->SetOnTaskbar(onTaskbar);
}

void HelpController::ToggleAbout() {
  if (!about_) {
    about_ = new AboutBox(main_);
  } else if (about_->isVisible()) {
    about_->hide();
    return;
  }
  about_->PlaceOver(*main_);
  about_->show();
}

QUrl HelpController::ProjectPage() {
  return QUrl(QString::fromUtf8(KESTRIX_PROJECT_PAGE));
}

void HelpController::OpenProjectPage() {
  const QUrl page = ProjectPage();
  if (page.isValid() && !page.isEmpty() && open_ && open_(page)) return;
  if (box_) box_("Error launch link", ToCp1251(page.toString()));
}

}  // namespace kestrix::ui

#include "app/ui/editor/font_dialog.h"

#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPushButton>

namespace kestrix::ui {

bool ChooseFont(QWidget* parent, const QFont& current,
                const std::function<void(const QFont&)>& apply) {
  QFontDialog dialog(current, parent);
  dialog.setObjectName("fdEditor");
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
    QPushButton* button = box->addButton(QDialogButtonBox::Apply);
    QObject::connect(button, &QPushButton::clicked, &dialog, [&] { apply(dialog.currentFont()); });
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  apply(dialog.selectedFont());
  return true;
}

}  // namespace kestrix::ui

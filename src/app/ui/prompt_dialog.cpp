/*
 * Builds a script's prompt as a dialog that does not block, and hands back once what was left in
 * it. OpenPromptDialog creates the widgets and a shared PromptState, which the dialog's finished
 * signal and the returned closer both hold. However the dialog ends, finished leads to Finish,
 * which reads the widgets and reports. The closer empties the callback first, so its own closing
 * reports nothing.
 */
#include "app/ui/prompt_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "app/ui/text_convert.h"

namespace kestrix::ui {

namespace {

struct PromptState {
  PromptMode mode;
  // The dialog owns the widgets, so these pointers may be read only while it exists, although the
  // closer can keep the state longer.
  QLineEdit* edit = nullptr;
  std::vector<QAbstractButton*> choices;
  std::function<void(PromptAnswer)> done;

  PromptAnswer Answer() const {
    PromptAnswer answer;
    if (edit) answer.text = ToCp1251(edit->text());
    for (size_t i = 0; i < choices.size(); ++i) {
      if (mode == PromptMode::OneChoice && choices[i]->isChecked()) {
        // Choices count from 1: the second button gives i = 1 and chosen = 2. With none checked,
        // chosen keeps its initial value.
        answer.chosen = static_cast<int32_t>(i + 1);
      }
      if (mode == PromptMode::SeveralChoices) answer.checked.push_back(choices[i]->isChecked());
    }
    return answer;
  }
  // Only the first close reports.
  void Finish() {
    if (!done) return;
    // The callback is taken out before it runs, so a second finish, even one set off by the
    // callback itself, finds it empty.
    auto report = std::move(done);
    done = nullptr;
    report(Answer());
  }
};

void AddEntries(QDialog* dialog, QVBoxLayout* column, PromptState& state,
                const PromptModel& model) {
  for (const PromptEntry& entry : model.entries) {
    if (!entry.choice) {
      column->addWidget(new QLabel(FromCp1251(entry.text), dialog));
      continue;
    }
    QAbstractButton* button = nullptr;
    if (model.mode == PromptMode::OneChoice) {
      button = new QRadioButton(FromCp1251(entry.text), dialog);
      // A radio button answers at once.
      QObject::connect(button, &QAbstractButton::clicked, dialog, &QDialog::accept);
    } else {
      button = new QCheckBox(FromCp1251(entry.text), dialog);
    }
    // Plain labels are not counted: after a choice and a label, the next choice is promptChoice2,
    // in step with the numbers in Answer.
    button->setObjectName("promptChoice" + QString::number(state.choices.size() + 1));
    state.choices.push_back(button);
    column->addWidget(button);
  }
}

}  // namespace

std::function<void()> OpenPromptDialog(QWidget* parent, const PromptRequest& request,
                                       std::function<void(PromptAnswer)> done) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName("fmPrompt");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(FromCp1251(request.caption));
  dialog->move(kPromptLeft, kPromptTop);
  auto state = std::make_shared<PromptState>();
  state->mode = request.model.mode;
  state->done = std::move(done);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(kPromptMargin, kPromptMargin, kPromptMargin, kPromptMargin);
  column->addWidget(new QLabel(FromCp1251(request.model.label), dialog));
  if (request.model.mode == PromptMode::Input) {
    state->edit = new QLineEdit(dialog);
    state->edit->setObjectName("promptEdit");
    column->addWidget(state->edit);
  } else {
    AddEntries(dialog, column, *state, request.model);
  }
  auto* ok = new QPushButton("OK", dialog);
  ok->setObjectName("promptOk");
  ok->setDefault(true);  // Enter closes the dialog too
  column->addWidget(ok);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  // The result code is not looked at, so Escape reports the current contents just as OK does.
  QObject::connect(dialog, &QDialog::finished, dialog, [state] { state->Finish(); });
  if (request.timeoutSeconds > 0) {
    // The dialog is the timer's context, so the call is dropped if the dialog is destroyed first.
    // Zero or less means no timeout.
    QTimer::singleShot(request.timeoutSeconds * 1000, dialog, &QDialog::accept);
  }
  dialog->show();
  QPointer<QDialog> open(dialog);
  return [open, state] {
    // This must come first: reject emits finished at once, and Finish would still report.
    state->done = nullptr;
    if (open) open->reject();
  };
}

}  // namespace kestrix::ui

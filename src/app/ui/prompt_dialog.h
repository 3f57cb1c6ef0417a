#pragma once
// The prompt dialog of a script: a label with an edit box, or a list of radio buttons
// (one choice) or check boxes (several), built from the prompt's model. It closes by OK,
// Enter, a radio button or its timeout, and then reports what was left in it.
#include <QDialog>
#include <functional>

#include "engine/prompt_model.h"

namespace kestrix::ui {

// Opens the dialog without waiting; `done` runs once, when it closes by itself or by the
// user. Returns a closer that closes the dialog without calling `done`.
std::function<void()> OpenPromptDialog(QWidget* parent, const PromptRequest& request,
                                       std::function<void(PromptAnswer)> done);

}  // namespace kestrix::ui

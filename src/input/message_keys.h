#pragma once
// Keys delivered as window messages to the script's work window: send, send217 and their
// held forms, and say.
#include "engine/runner.h"

namespace kestrix {

enum class SendForm { Press, Down, Up };

struct SendVariant {
  // send217: the key value as named, sent synchronously with a character message; send:
  // character keys translated through the layout, posted.
  bool synchronous = false;
  SendForm form = SendForm::Press;
};

// The parameters are key names, each optionally in braces, and a pause: "F1 100" sends F1
// and waits 100 ms. From the first word that is no key name on, the rest is typed as
// text. A _down form leaves a holder repeating the key; an _up form lets it go.
void RunSendCommand(TScanThread& runner, SendVariant variant);

// Types the parameter text as character messages, then Enter, in SecondLayout.
void RunSay(TScanThread& runner);

}  // namespace kestrix

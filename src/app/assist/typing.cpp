/*
 * Delivers window messages either posted or sent with a time limit, and speaks whole chat lines on
 * top of that. SendChatLine uses the sent way, so each character is handled before the next one
 * goes.
 */
#include "app/assist/typing.h"

namespace kestrix::assist {

bool Deliver(platform::MessageServices& messages, Delivery delivery, platform::Hwnd window,
             uint32_t message, uint64_t wparam, int64_t lparam) {
  if (delivery == Delivery::Posted) return messages.PostMessage(window, message, wparam, lparam);
  // Any reply counts as delivered, even zero; only a missing one is a failure.
  return messages.SendMessageTimeout(window, message, wparam, lparam, kSendTimeoutMs).has_value();
}

bool SendChatLine(platform::MessageServices& messages, platform::Hwnd window,
                  std::string_view text) {
  auto send = [&](uint32_t character) {
    return Deliver(messages, Delivery::Sent, window, platform::wm::kChar, character, 0);
  };
  for (char c : text) {
    // Stopping here also withholds Enter, so a line cut short is not submitted by this call.
    if (!send(static_cast<unsigned char>(c))) return false;
  }
  return send(kEnterCharacter);
}

}  // namespace kestrix::assist

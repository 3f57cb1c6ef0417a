#include "app/assist/typing.h"

namespace kestrix::assist {

bool Deliver(platform::MessageServices& messages, Delivery delivery, platform::Hwnd window,
             uint32_t message, uint64_t wparam, int64_t lparam) {
  if (delivery == Delivery::Posted) return messages.PostMessage(window, message, wparam, lparam);
  messages.SendMessage(window, message, wparam, lparam);
  return true;
}

void SendChatLine(platform::MessageServices& messages, platform::Hwnd window,
                  std::string_view text) {
  for (char c : text) {
    messages.SendMessage(window, platform::wm::kChar, static_cast<unsigned char>(c), 0);
  }
  messages.SendMessage(window, platform::wm::kChar, kEnterCharacter, 0);
}

}  // namespace kestrix::assist

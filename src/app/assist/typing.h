#pragma once
// Window messages the assistant panels send to a game client: characters typed as
// WM_CHAR and mouse clicks announced by WM_SETCURSOR, as the client expects them from a
// user's hand. Every panel types and clicks through these, so the parameters are built
// in one place.
#include <cstdint>
#include <string_view>

#include "platform/desktop.h"

namespace kestrix::assist {

inline constexpr uint32_t kSetCursorMessage = 0x0020;  // WM_SETCURSOR
inline constexpr int64_t kHitClient = 1;               // HTCLIENT
inline constexpr uint32_t kEnterCharacter = 13;
inline constexpr uint32_t kBackspaceCharacter = 8;
// The lParam of a key message for a repeated, released key: scan code in bits 16-23,
// repeat count 1, previous state down and transition up.
inline constexpr int64_t kReleasedKeyFlags = 0xC0000001;

// A point of a window's client area as the lParam of a mouse message.
inline int64_t PointParam(platform::Point point) {
  return (static_cast<int64_t>(point.y & 0xFFFF) << 16) | (point.x & 0xFFFF);
}

// The lParam of WM_SETCURSOR that announces the mouse message that follows.
inline int64_t SetCursorParam(uint32_t followingMessage, int64_t hitTest = kHitClient) {
  return static_cast<int64_t>(followingMessage) << 16 | hitTest;
}

enum class Delivery { Posted, Sent };

// How long a sent message waits for the client to handle it. The panels send on the
// interface thread, so a client that hangs must not hold the window longer than this.
inline constexpr uint32_t kSendTimeoutMs = 1000;
// What the panels show when the client did not take a sent message in time (UTF-8).
inline constexpr const char* kClientNotAnsweringText =
    "Окно клиента не отвечает: команда не доставлена.";

// Delivers one message the chosen way; false when a posted message was refused, or a
// sent one was not handled within kSendTimeoutMs (or the window is gone).
bool Deliver(platform::MessageServices& messages, Delivery delivery, platform::Hwnd window,
             uint32_t message, uint64_t wparam, int64_t lparam);

// Sends each character of text (code page 1251) as WM_CHAR with lParam 0, then Enter: how
// the control panels speak a command into the client's chat line. The first message the
// client does not take in time ends the line: false.
bool SendChatLine(platform::MessageServices& messages, platform::Hwnd window,
                  std::string_view text);

}  // namespace kestrix::assist

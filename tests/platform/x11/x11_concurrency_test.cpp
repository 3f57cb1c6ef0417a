// One X11 desktop used by several runner threads at once: every call still gets its own
// answer, and every posted click arrives.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "xvfb_fixture.h"

namespace kestrix::x11::testing {
namespace {

using platform::Image;
using platform::Rect;

// Four threads post clicks, capture pixels, query geometry and use the clipboard through one
// shared desktop_. Each adds its wrong answers to an atomic counter, which the main thread checks
// after joining them all. Only then are the posted clicks read from the client's connection and
// checked for number and order.
class X11ConcurrencyTest : public X11Fixture {};

TEST_F(X11ConcurrencyTest, ThreadsShareOneDesktop) {
  Window window = client_->Create({.x = 100, .y = 50, .width = 40, .height = 20});
  client_->Fill(window, 0, 0, 40, 20, 0xFF0000);
  client_->Drain();
  constexpr int kRounds = 100;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      // The round number is carried in x, which wraps at the window's width: round 41 clicks at x
      // = 1. This lets the reader below recognise each click.
      if (!desktop_->PostMessage(window, platform::wm::kLButtonDown, 1, Lparam(i % 40, 5))) {
        ++failures;
      }
    }
  });
  threads.emplace_back([&] {
    Image image;
    for (int i = 0; i < kRounds; ++i) {
      if (!desktop_->CaptureWindow(window, {0, 0, 40, 20}, image) ||
          image.At(3, 3) != 0xFFFF0000u) {
        ++failures;
      }
    }
  });
  threads.emplace_back([&] {
    Rect rect;
    for (int i = 0; i < kRounds; ++i) {
      // The edges follow from the window: 100 + 40 = 140 and 50 + 20 = 70. The probed point (110,
      // 60) lies inside them.
      if (!desktop_->GetWindowRect(window, rect) || rect != Rect{100, 50, 140, 70} ||
          desktop_->WindowFromPoint({110, 60}) != window) {
        ++failures;
      }
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; i < 5; ++i) {
      std::string text = "round " + std::to_string(i);
      if (!desktop_->SetClipboardText(text) || desktop_->ClipboardText() != text) ++failures;
    }
  });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  for (int i = 0; i < kRounds; ++i) {
    std::optional<XEvent> press = client_->WaitEvent(window, {ButtonPress});
    ASSERT_TRUE(press) << "click " << i;
    EXPECT_EQ(press->xbutton.x, i % 40) << "clicks from one thread keep their order";
  }
}

}  // namespace
}  // namespace kestrix::x11::testing

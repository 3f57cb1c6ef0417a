#pragma once
// The groups of the Other tab: auto-move (three slots fired by hot keys), the alarm clock
// and the page watcher for game masters. Their logic is in app/assist; these hold the
// controls, the timers and the watcher's thread.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "app/assist/alarm_clock.h"
#include "app/assist/auto_move.h"
#include "app/assist/page_watch.h"
#include "app/settings.h"
#include "app/ui/assist/assist_host.h"
#include "app/ui/assist/worker_steps.h"

namespace kestrix::ui {

class AutoMoveGroup : public QGroupBox {
 public:
  AutoMoveGroup(AssistHost& host, QWidget* parent = nullptr);

  // The settings' section Auto_Move into the controls and back.
  void Load(const AutoMoveSettings& settings);
  void Store(AutoMoveSettings& settings) const;

  // HotKeyMove<n> and HotKeySetMove<n> (n from 1); Ctrl+A while a slot's button is down
  // stores the point as well (returns false when no slot button is down).
  void Move(int slot);
  void SetPoint(int slot);
  bool PickWhileDown();

  QPushButton* pointButton(int slot) { return points_[slot - 1]; }
  QSpinBox* amountBox(int slot) { return amounts_[slot - 1]; }
  QCheckBox* swapBox(int slot) { return swaps_[slot - 1]; }
  QLineEdit* pickUpPauseEdit() { return pickUpPause_; }
  QLineEdit* amountPauseEdit() { return amountPause_; }
  QCheckBox* moveCursorBox() { return moveCursor_; }

 private:
  AssistHost& host_;
  assist::AutoMover mover_;
  std::array<QPushButton*, assist::kAutoMoveSlots> points_{};
  std::array<QSpinBox*, assist::kAutoMoveSlots> amounts_{};
  std::array<QCheckBox*, assist::kAutoMoveSlots> swaps_{};
  QLineEdit* pickUpPause_ = nullptr;
  QLineEdit* amountPause_ = nullptr;
  QCheckBox* moveCursor_ = nullptr;
};

class AlarmGroup : public QGroupBox {
 public:
  // The clock gives the local time text the button shows ("7:30:05"); startScript starts
  // the selected tab's script unless it runs.
  AlarmGroup(AssistHost& host, std::function<QString()> timeText, std::function<void()> startScript,
             QWidget* parent = nullptr);

  void Load(const AlarmSettings& settings);
  void Store(AlarmSettings& settings) const;
  // SBBudilnik clicked, or the program switching it off.
  void Switch(bool on);
  void Tick();
  bool on() const { return button_->isChecked(); }

  QSpinBox* hourBox() { return hour_; }
  QSpinBox* minuteBox() { return minute_; }
  QPushButton* button() { return button_; }
  QCheckBox* scriptBox() { return script_; }
  QLineEdit* delayEdit() { return delay_; }
  QTimer* timer() { return timer_; }

 private:
  AssistHost& host_;
  std::function<QString()> timeText_;
  std::function<void()> startScript_;
  QSpinBox* hour_ = nullptr;
  QSpinBox* minute_ = nullptr;
  QLabel* separator_ = nullptr;
  QPushButton* button_ = nullptr;
  QCheckBox* script_ = nullptr;
  QLineEdit* delay_ = nullptr;
  QTimer* timer_ = nullptr;
};

// The page watcher for game masters: a thread reads the watched client's last message
// line once a second and the window blinks while it is a page. A short read does what the
// options for unreadable character values say: stop (or pause) the watcher with "error"
// on the choose button, and report it.
class PageWatchGroup : public QGroupBox {
 public:
  // lastMessageAddress: the address of the chosen client version (0: none known).
  PageWatchGroup(AssistHost& host, std::function<uint64_t()> lastMessageAddress,
                 QWidget* parent = nullptr);
  ~PageWatchGroup() override;

  // Ctrl+A while the choose button is down: the window under the cursor is watched.
  bool PickWhileDown();
  // The options for a failed read (engine's kClientReadStop, kClientReadPause and
  // kClientReadInform bits), asked on the watcher's thread at each failed read.
  void SetReadFailureOptions(std::function<int()> options) { readFailure_ = std::move(options); }
  void Watch(platform::Hwnd window);
  void SetWatching(bool on);

  QCheckBox* watchBox() { return watch_; }
  QCheckBox* beepBox() { return beep_; }
  QPushButton* chooseButton() { return choose_; }
  platform::Hwnd watchedWindow() const { return window_; }

 private:
  void StopThread();
  // On the watcher's thread, after a short read.
  void ReadFailed();

  AssistHost& host_;
  std::function<uint64_t()> lastMessageAddress_;
  std::function<int()> readFailure_;
  platform::Hwnd window_ = 0;
  platform::ProcessRef process_;
  assist::PageWatch watch_state_;
  QCheckBox* watch_ = nullptr;
  QCheckBox* beep_ = nullptr;
  QPushButton* choose_ = nullptr;
  std::atomic<bool> watching_{false};
  std::atomic<bool> beepOn_{true};
  std::thread thread_;
  WorkerSteps steps_{*this};
};

}  // namespace kestrix::ui

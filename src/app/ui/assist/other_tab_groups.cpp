/*
 * Connects three groups of controls to the assist logic, reading most values from the widgets at
 * the moment they are needed. Auto-move takes a slot's point from its button caption and makes one
 * move per call. The alarm runs on a timer in the interface thread, whose ticks refresh the button
 * and may switch it off. The page watcher polls from a thread of its own; that thread is joined
 * before the window or process it uses is replaced, and its changes to the controls go through
 * steps_.
 */
#include "app/ui/assist/other_tab_groups.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPointer>
#include <chrono>

#include "app/assist/status_line.h"
#include "base/numbers.h"
#include "engine/options.h"

namespace kestrix::ui {
namespace {

QString SlotName(const char* prefix, int slot) {
  return QString(prefix) + QString::number(slot);
}

constexpr uint32_t kPageWatchAccess = platform::access::kQueryInformation |
                                      platform::access::kVmRead | platform::access::kVmOperation;

}  // namespace

// ---- auto-move -------------------------------------------------------------------------

AutoMoveGroup::AutoMoveGroup(AssistHost& host, QWidget* parent)
    : QGroupBox("AutoMove", parent), host_(host) {
  setToolTip(QString::fromUtf8(
      "Перемещение итема под мышкой в указанную точку (нажмите кнопку и задайте координаты)"));
  auto* grid = new QGridLayout(this);
  // There are three captions, and the pauses below sit in fixed grid row 3, so a change to
  // kAutoMoveSlots has to change both.
  const char* swapCaptions[] = {"1", "2", "3 Source<>Destination"};
  for (int slot = 1; slot <= assist::kAutoMoveSlots; ++slot) {
    auto*& point = points_[slot - 1];
    // The caption is the stored point itself: Load and SetPoint write it, Store saves it and Move
    // parses it.
    point = new QPushButton("300, 240", this);
    point->setObjectName(SlotName("sbAMove_", slot));
    point->setCheckable(true);
    auto*& amount = amounts_[slot - 1];
    amount = new QSpinBox(this);
    amount->setObjectName(SlotName("seAmove", slot));
    amount->setRange(0, 65535);
    amount->setToolTip(QString::fromUtf8("Количество перетаскиваемых итемов (0 - все)"));
    auto*& swap = swaps_[slot - 1];
    swap = new QCheckBox(swapCaptions[slot - 1], this);
    swap->setObjectName(SlotName("cbStoD", slot));
    swap->setToolTip(QString::fromUtf8("Меняет местами Источник и Приемник при перетаскивании"));
    grid->addWidget(point, slot - 1, 0);
    grid->addWidget(amount, slot - 1, 1);
    grid->addWidget(swap, slot - 1, 2);
  }
  pickUpPause_ = new QLineEdit("350", this);
  pickUpPause_->setObjectName("Edit1");
  pickUpPause_->setToolTip(QString::fromUtf8("Задержка после поднятия итема"));
  amountPause_ = new QLineEdit("0", this);
  amountPause_->setObjectName("Edit2");
  amountPause_->setToolTip(QString::fromUtf8("Задержка после указания количества итемов"));
  moveCursor_ = new QCheckBox(QString::fromUtf8("Перемещать мышку"), this);
  moveCursor_->setObjectName("cbMoveLeftCl");
  moveCursor_->setToolTip(QString::fromUtf8(
      "Разрешает перемещать мышку в точку назначения (немного быстрее и корректнее)"));
  grid->addWidget(pickUpPause_, 3, 0);
  grid->addWidget(amountPause_, 3, 1);
  grid->addWidget(moveCursor_, 3, 2);
}

void AutoMoveGroup::Load(const AutoMoveSettings& settings) {
  for (int i = 0; i < assist::kAutoMoveSlots; ++i) {
    points_[i]->setText(QString::fromStdString(settings.coords[i]));
    swaps_[i]->setChecked(settings.stoD[i]);
    // Without saveCount the boxes keep their current amounts, and Store likewise leaves the saved
    // amounts untouched.
    if (settings.saveCount) amounts_[i]->setValue(settings.moveCount[i]);
  }
  moveCursor_->setChecked(settings.moveMouse);
  pickUpPause_->setText(QString::fromStdString(settings.delay));
  amountPause_->setText(QString::fromStdString(settings.delayAfterEnter));
}

void AutoMoveGroup::Store(AutoMoveSettings& settings) const {
  for (int i = 0; i < assist::kAutoMoveSlots; ++i) {
    settings.coords[i] = points_[i]->text().toStdString();
    settings.stoD[i] = swaps_[i]->isChecked();
    if (settings.saveCount) settings.moveCount[i] = amounts_[i]->value();
  }
  settings.moveMouse = moveCursor_->isChecked();
  settings.delay = pickUpPause_->text().toStdString();
  settings.delayAfterEnter = amountPause_->text().toStdString();
}

// slot has to be from 1 to kAutoMoveSlots, as the arrays are indexed without a check.
void AutoMoveGroup::Move(int slot) {
  assist::AutoMoveSlot move;
  // A caption that does not parse falls back to the point a new AutoMoveSlot starts with.
  move.point = assist::ParseMovePoint(points_[slot - 1]->text().toStdString()).value_or(move.point);
  move.amount = amounts_[slot - 1]->value();
  move.swap = swaps_[slot - 1]->isChecked();
  assist::AutoMoveOptions options;
  // 0 is the fallback for a pause that is not a number.
  options.pickUpPause = StrToInt64Def(pickUpPause_->text().toStdString(), 0);
  options.amountPause = StrToInt64Def(amountPause_->text().toStdString(), 0);
  options.moveCursor = moveCursor_->isChecked();
  mover_.Move(host_.desktop(), move, options, WaitAnswering);
}

void AutoMoveGroup::SetPoint(int slot) {
  auto point = assist::PointUnderCursor(host_.desktop());
  // With no window under the cursor the slot keeps its old point.
  if (!point) {
    host_.ShowError(MessageCatalog::Text(assist::kNoWindowUnderCursorMessage));
    return;
  }
  points_[slot - 1]->setText(QString::fromStdString(assist::FormatMovePoint(*point)));
}

// Serves one slot per call, the lowest that is down: with 2 and 3 down, 2 takes the point and 3
// waits for the next call.
bool AutoMoveGroup::PickWhileDown() {
  for (int slot = 1; slot <= assist::kAutoMoveSlots; ++slot) {
    if (!points_[slot - 1]->isChecked()) continue;
    SetPoint(slot);
    // The button is released even if SetPoint found no window, and the call still counts as
    // handled.
    points_[slot - 1]->setChecked(false);
    return true;
  }
  return false;
}

// ---- alarm clock -----------------------------------------------------------------------

AlarmGroup::AlarmGroup(AssistHost& host, std::function<QString()> timeText,
                       std::function<void()> startScript, QWidget* parent)
    : QGroupBox(QString::fromUtf8("Будильник"), parent),
      host_(host),
      timeText_(std::move(timeText)),
      startScript_(std::move(startScript)) {
  auto* row = new QHBoxLayout(this);
  // The fields wrap round at their ends; typing is left to the arrows.
  hour_ = new QSpinBox(this);
  hour_->setObjectName("SEHour");
  hour_->setToolTip(QString::fromUtf8("Часы"));
  hour_->setRange(0, 23);
  minute_ = new QSpinBox(this);
  minute_->setObjectName("SEMinutes");
  minute_->setToolTip(QString::fromUtf8("Минуты"));
  minute_->setRange(0, 59);
  for (QSpinBox* box : {hour_, minute_}) {
    box->setWrapping(true);
    if (auto* field = box->findChild<QLineEdit*>()) field->setReadOnly(true);
  }
  separator_ = new QLabel(":", this);
  separator_->setObjectName("Lbudilnik");
  // The colon is greyed while the alarm is off; Switch enables and disables it.
  separator_->setEnabled(false);
  button_ = new QPushButton("On\\Off", this);
  button_->setObjectName("SBBudilnik");
  button_->setCheckable(true);
  script_ = new QCheckBox(QString::fromUtf8("Скрипт"), this);
  script_->setObjectName("cbScript");
  script_->setToolTip(QString::fromUtf8("Запустить скрипт вместо издавания звукового сигнала"));
  delay_ = new QLineEdit("1000", this);
  delay_->setObjectName("eBudilnikDelay");
  delay_->setToolTip(QString::fromUtf8("Пауза между началами сигналов будильника (ms)"));
  for (QWidget* widget :
       std::initializer_list<QWidget*>{hour_, separator_, minute_, button_, script_, delay_}) {
    row->addWidget(widget);
  }
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
  // Uses clicked, not toggled, because Switch itself calls setChecked and would otherwise be
  // entered again.
  connect(button_, &QPushButton::clicked, this, [this](bool down) { Switch(down); });
}

void AlarmGroup::Load(const AlarmSettings& settings) {
  hour_->setValue(assist::WrapAlarmHour(settings.hour));
  minute_->setValue(assist::WrapAlarmMinute(settings.min));
  // The delay is taken over as it stands; Switch turns it into a usable interval.
  delay_->setText(QString::fromStdString(settings.delay));
}

void AlarmGroup::Store(AlarmSettings& settings) const {
  settings.hour = hour_->value();
  settings.min = minute_->value();
  settings.delay = delay_->text().toStdString();
}

void AlarmGroup::Switch(bool on) {
  // A click has already set this state, but Tick also calls Switch to turn the alarm off.
  button_->setChecked(on);
  separator_->setEnabled(on);
  // The interval is read only here, so the field is locked while the alarm runs.
  delay_->setEnabled(!on);
  const int interval = assist::AlarmInterval(delay_->text().toStdString());
  // Writes back the interval actually used, so the field never shows a different text from what
  // the timer got.
  delay_->setText(QString::number(interval));
  timer_->setInterval(interval);
  if (on) {
    timer_->start();
    // Shows the time at once instead of after the first interval.
    button_->setText(timeText_());
  } else {
    timer_->stop();
    button_->setText("On\\Off");
  }
}

void AlarmGroup::Tick() {
  const QString now = timeText_();
  // Set before the action is chosen, because switching off replaces the time with the idle
  // caption.
  button_->setText(now);
  switch (assist::AlarmTick(now.toStdString(), hour_->value(), minute_->value(),
                            script_->isChecked())) {
    // The timer keeps running, so the sound repeats on every tick for which AlarmTick still
    // answers Beep.
    case assist::AlarmAction::Beep:
      host_.desktop().PlayBuiltinSound();
      return;
    case assist::AlarmAction::StartScript:
      // The alarm is off before the script starts, so no later tick can start it a second time.
      Switch(false);
      startScript_();
      return;
    case assist::AlarmAction::SwitchOff:
      Switch(false);
      return;
    case assist::AlarmAction::None:
      return;
  }
}

// ---- page watcher ----------------------------------------------------------------------

PageWatchGroup::PageWatchGroup(AssistHost& host, std::function<uint64_t()> lastMessageAddress,
                               QWidget* parent)
    : QGroupBox("GM", parent), host_(host), lastMessageAddress_(std::move(lastMessageAddress)) {
  setObjectName("gbGM");
  auto* row = new QHBoxLayout(this);
  watch_ = new QCheckBox(QString::fromUtf8("Мигать при приходе пейжджа"), this);
  watch_->setObjectName("cbGMPage");
  watch_->setToolTip(QString::fromUtf8("Kestrix будет мигать при приходе пейджа"));
  beep_ = new QCheckBox(QString::fromUtf8("Пищать"), this);
  beep_->setObjectName("cbGMPageAlarm");
  beep_->setToolTip(QString::fromUtf8("Kestrix издаст звуковой сигнал при приходе пейджа"));
  beep_->setChecked(true);
  // Can be used only while watching is on; SetWatching enables it.
  beep_->setEnabled(false);
  choose_ = new QPushButton("Press and Select", this);
  choose_->setObjectName("sbGMPage");
  choose_->setCheckable(true);
  choose_->setToolTip(QString::fromUtf8("Нажмите кнопку и выберите окно (Ctrl+A)"));
  row->addWidget(watch_);
  row->addWidget(beep_);
  row->addWidget(choose_);
  // toggled also fires for changes made by the program, and ReadFailed relies on that: unchecking
  // the box there runs SetWatching(false).
  connect(watch_, &QCheckBox::toggled, this, [this](bool on) { SetWatching(on); });
  // The watcher's thread reads this atomic copy, since widgets may be used only on the interface
  // thread.
  connect(beep_, &QCheckBox::toggled, this, [this](bool on) { beepOn_ = on; });
}

PageWatchGroup::~PageWatchGroup() {
  // The thread uses members of this object, and destroying a std::thread that is still joinable
  // ends the program.
  StopThread();
}

bool PageWatchGroup::PickWhileDown() {
  if (!choose_->isChecked()) return false;
  platform::Desktop& desktop = host_.desktop();
  Watch(desktop.WindowFromPoint(desktop.GetCursorPos()));
  choose_->setChecked(false);
  return true;
}

void PageWatchGroup::Watch(platform::Hwnd window) {
  platform::Desktop& desktop = host_.desktop();
  // Has to be read first, because StopThread clears the flag.
  const bool wasWatching = watching_;
  // The thread reads window_ and process_ without a lock, so it has to be gone before they change.
  StopThread();
  window_ = window;
  process_ =
      window ? desktop.OpenProcess(kPageWatchAccess, desktop.WindowProcessId(window)) : nullptr;
  choose_->setText(FromCp1251(assist::PageWindowCaption(desktop.WindowText(window))));
  // Starts a new thread for the new window if one was running before.
  if (wasWatching) SetWatching(true);
}

void PageWatchGroup::SetWatching(bool on) {
  beep_->setEnabled(on);
  if (!on) {
    StopThread();
    // Comes after the join, so the thread cannot start the blinking again behind this call.
    host_.desktop().StopFlashWindow(window_);
    return;
  }
  // Already running, so a repeated call keeps the current thread.
  if (watching_) return;
  // A watcher that ended on its own (a failed read) is joined before the next starts.
  StopThread();
  // StopThread has just cancelled steps_, so it is reopened before the new thread can need it.
  steps_.Reopen();
  // Set before the thread exists, as its loop would otherwise end at once.
  watching_ = true;
  beepOn_ = beep_->isChecked();
  // Asked once, on the interface thread. A change of client version reaches the watcher at its
  // next start.
  const uint64_t address = lastMessageAddress_();
  thread_ = std::thread([this, address] {
    platform::Desktop& desktop = host_.desktop();
    while (watching_) {
      desktop.clock().SleepMs(1);
      const auto line = assist::ReadStatusLine(desktop, process_, address);
      const assist::PageWatchStep step = watch_state_.Observe(line, beepOn_);
      if (step.beep) desktop.PlayBuiltinSound();
      if (step.flash) desktop.FlashWindow(window_);
      if (step.stopFlash) desktop.StopFlashWindow(window_);
      // May clear watching_, in which case the wait below is skipped and the loop ends.
      if (step.readFailed) ReadFailed();
      // A second between reads, cut short when the watcher is switched off.
      for (int waited = 0; waited < 1000 && watching_; waited += 50) desktop.clock().SleepMs(50);
    }
  });
}

void PageWatchGroup::StopThread() {
  // Cleared before the cancel, so a thread released from its step finds the loop over. Between
  // reads it sleeps in 20 steps of 50 ms and so notices within about 50 ms.
  watching_ = false;
  // The watcher may be waiting for its message box, which waits behind this call.
  steps_.Cancel();
  // Not joinable when never started or already joined, so StopThread can be called repeatedly. A
  // thread that ended by itself is still joinable and needs this join.
  if (thread_.joinable()) thread_.join();
}

void PageWatchGroup::ReadFailed() {
  // Without a callback no option is set, so a failed read is ignored and the next cycle tries
  // again.
  const int options = readFailure_ ? readFailure_() : 0;
  // Stop and pause act alike here: both end the watcher until it is switched on again.
  const bool stop = options & (kClientReadStop | kClientReadPause);
  const bool inform = options & kClientReadInform;
  if (!stop && !inform) return;
  // With stop, this cycle is the last: the box goes off on the interface thread as the
  // user would switch it off, which also ends this thread's wait for the step.
  if (stop) watching_ = false;
  if (inform) {
    platform::Desktop& desktop = host_.desktop();
    // Brings the watched client forward before the error is shown.
    desktop.SetForegroundWindow(window_);
    desktop.clock().SleepMs(1);
  }
  // The flags are captured by value, because a cancelled wait lets this thread leave the method
  // while the step is still running.
  steps_.Run([this, stop, inform] {
    if (stop) {
      choose_->setText("error");
      // Runs SetWatching(false), which cancels the step and joins the watcher's thread, so with
      // stop that thread has ended before the error is shown.
      watch_->setChecked(false);
    }
    if (inform) host_.ShowError(MessageCatalog::Text(assist::kPageReadErrorMessage));
  });
}

}  // namespace kestrix::ui

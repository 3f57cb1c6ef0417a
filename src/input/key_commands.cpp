/*
 * Carries out the key commands of a script and enters their handlers in the command table. The
 * sendex handlers take their key list from the scanned line; sendex plays it at once, while its
 * down and up forms meet only in the runner's holder slots, matched by the identity of the list.
 * macro_send goes through the recorder, and the send family is passed on with its variant.
 */
#include "input/key_commands.h"

#include "base/numbers.h"
#include "engine/arguments.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"
#include "input/key_holders.h"
#include "input/keys_to_macro.h"
#include "input/message_keys.h"
#include "input/recorder_commands.h"
#include "input/send_keys_ex.h"

namespace kestrix {

namespace {

// The search resumes behind the inserted text, so replacing "{" by "{ " does not match its own
// result again. The pattern must not be empty, or the loop would never end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Braces are set apart from the names in them while variables are substituted, so that
// a variable written right before a "}" ends there.
std::string KeyList(TScanThread& runner) {
  runner.env().desktop.clock().SleepMs(1);
  std::string line = runner.ScannedLine;
  ReplaceAll(line, "{", "{ ");
  ReplaceAll(line, "}", " }");
  std::string list = WordOf(runner, line, -1);
  ReplaceAll(list, "{ ", "{");
  ReplaceAll(list, " }", "}");
  return list;
}

struct HeldList {
  std::string list;
  int32_t holdMs = 0;
};

// A last word that is a whole number is the hold time, not part of the keys.
HeldList SplitHoldTime(std::string list) {
  size_t blank = list.find_last_of(' ');
  if (blank == std::string::npos) return {std::move(list), 0};
  std::optional<int32_t> hold = ParseInt32(std::string_view(list).substr(blank + 1));
  // For "{F1} 500" the last blank is at 4 and the keys end at 3, which gives "{F1}" and 500. A
  // lone "500" has no blank and stays a key list.
  size_t keysEnd = list.find_last_not_of(' ', blank);
  if (!hold || keysEnd == std::string::npos) return {std::move(list), 0};
  return {list.substr(0, keysEnd + 1), *hold};
}

void SendEx(TScanThread& runner) {
  std::string list = KeyList(runner);
  SendKeysEx(
      runner.env().desktop, list, runner.SendExDelay, [&runner] { return runner.StopRequested(); },
      SendExMode::PressAndRelease);
}

void SendExDown(TScanThread& runner) {
  HeldList held = SplitHoldTime(KeyList(runner));
  KeyHolderSlots& slots = HolderSlotsOf(runner);
  std::optional<size_t> slot = slots.FreeSlot(HolderFamily::KeyLists);
  if (!slot) {
    runner.WriteLog(runner.CommandWord, kTooManyHeldKeys);
    return;
  }
  // The holder gets the list without its hold time, so its identity is the one sendex_up computes.
  slots.Start(
      HolderFamily::KeyLists, *slot,
      std::make_unique<TTimerThreadEx>(runner.env().desktop, held.list, runner.Control.StopFlag(),
                                       runner.SendExDelay, held.holdMs));
}

void SendExUp(TScanThread& runner) {
  HeldList held = SplitHoldTime(KeyList(runner));
  // Freeing the holder joins its thread, so the keys are up when this returns; without a match
  // nothing happens.
  HolderSlotsOf(runner).Release(HolderFamily::KeyLists, KeyListIdentity(held.list));
}

// Events made before a bad name are played all the same.
void MacroSend(TScanThread& runner) {
  platform::Desktop& desktop = runner.env().desktop;
  desktop.clock().SleepMs(1);
  std::string list = Arg(runner, -1);
  TRecorder& recorder = ProgramRecorder();
  // This replaces the recorder's list, so it has to come before playback.
  KeysToMacro(recorder, desktop, list);
  recorder.SetRepeat(1);
  recorder.SetSpeed(kNormalSpeed);
  PlayForScript(runner, recorder);
}

template <bool Synchronous, SendForm Form>
void Send(TScanThread& runner) {
  RunSendCommand(runner, SendVariant{Synchronous, Form});
}

}  // namespace

void RegisterKeyCommands(CommandHandlers& commands) {
  static constexpr std::pair<std::string_view, CommandHandler> kCommands[] = {
      {"say", RunSay},
      {"send", Send<false, SendForm::Press>},
      {"send_down", Send<false, SendForm::Down>},
      {"send_up", Send<false, SendForm::Up>},
      {"send217", Send<true, SendForm::Press>},
      {"send217_down", Send<true, SendForm::Down>},
      {"send217_up", Send<true, SendForm::Up>},
      {"sendex", SendEx},
      {"sendex_down", SendExDown},
      {"sendex_up", SendExUp},
      {"macro_send", MacroSend},
  };
  // The index is used unchecked, so each word above must be one that CommandIndex knows.
  for (const auto& [word, handler] : kCommands) {
    commands[static_cast<size_t>(CommandIndex(word))] = handler;
  }
}

}  // namespace kestrix

/*
 * Keeps the table of hot keys in step with what is registered with the system. A record's enabled
 * flag is the lasting wish that goes to the settings, wanted_ is its mark on screen, and a held
 * claim means it is registered now. Enable and Disable are where registrations and claims change
 * during use; loading, editing, renumbering and the all-off switch go through them. Records are
 * found in the manager by name, so a record must be disabled before its name changes. A press
 * comes back through Fired, which picks the action to run.
 */
#include "app/hotkeys/hot_key_controller.h"

#include <algorithm>

#include "base/cp1251.h"
#include "input/key_names.h"

namespace kestrix::hotkeys {

namespace {

constexpr std::string_view kClaimPrefix = "Kestrixmutex_";
constexpr std::string_view kClaimFailure = "Set hotkey error. ";

// A negative record becomes a huge index, which .at() rejects with an exception but plain [] does
// not check, so methods using [] rely on a valid record number.
size_t At(int record) {
  return static_cast<size_t>(record);
}

uint8_t FlagsOf(const HotKeyValue& value) {
  return static_cast<uint8_t>((value.shift ? kShift : 0) | (value.alt ? kAlt : 0) |
                              (value.ctrl ? kCtrl : 0));
}

}  // namespace

// The claim is built from the formatted text, so two copies of the program meet on one claim when
// their combinations format alike.
std::string ClaimName(const std::string& formattedKey) {
  return std::string(kClaimPrefix) + formattedKey;
}

HotKeyController::HotKeyController(platform::Desktop& desktop, THotKeyManager::Poster post)
    : desktop_(desktop), manager_(std::make_unique<THotKeyManager>(desktop, std::move(post))) {
  SetAction(kEnableAllHotKeys, [this] { ToggleHotKeysOn(); });
}

HotKeyController::~HotKeyController() {
  // The manager unregisters every item; the claims go with the table.
  manager_.reset();
}

void HotKeyController::SetAction(int builtIn, std::function<void()> action) {
  actions_.at(At(builtIn)) = std::move(action);
}

void HotKeyController::SetScriptActions(std::function<void(int)> start,
                                        std::function<void(int)> pause) {
  startScript_ = std::move(start);
  pauseScript_ = std::move(pause);
}

bool HotKeyController::Active(int record) const {
  return claims_.at(At(record)) != nullptr;
}

std::string HotKeyController::FormattedKey(int record) const {
  const HotKeyRecord& r = Record(record);
  return FormatKey(r.flags, r.key);
}

std::string HotKeyController::Label(int record) const {
  // Drops the two-letter prefix of a built-in name, so "hkEnableAllHotKeys" is shown as
  // "EnableAllHotKeys".
  if (!IsScriptRecord(record)) return Record(record).name.substr(2);
  const ScriptRow* row = RowOf(ScriptOf(record));
  return row ? row->fileName : std::string();
}

void HotKeyController::Log(const std::string& line) {
  if (listeners_.log) listeners_.log(line);
}

void HotKeyController::Changed(int record) {
  if (listeners_.changed) listeners_.changed(record);
}

// True means the wish was accepted, not that the key is registered: while hot keys are off it is
// just noted in the table. The key that switches them all is exempt, or there would be no hot key
// to bring the others back.
bool HotKeyController::SetWanted(int record, bool on) {
  if (!on) {
    if (Wanted(record) || Active(record)) Disable(record, false);
    return true;
  }
  if (Active(record)) return true;
  if (!hotKeysOn_ && record != kEnableAllHotKeys) {
    // While all are off a hot key can only be wanted: switching on enables it.
    table_[At(record)].enabled = true;
    Changed(record);
    return true;
  }
  return Enable(record);
}

// A failed claim registers nothing: the combination is another copy's.
bool HotKeyController::Enable(int record) {
  HotKeyRecord& r = table_[At(record)];
  const std::string formatted = FormattedKey(record);
  // The claim is taken before the system is asked. Until it is moved into claims_ it belongs to
  // this local, so leaving early releases it.
  std::unique_ptr<platform::NamedLock> claim = desktop_.TryLockNamed(ClaimName(formatted));
  if (!claim) {
    Log(std::string(kClaimFailure) + formatted + "  " + Label(record));
    wanted_[At(record)] = false;
    r.enabled = false;
    Changed(record);
    return false;
  }
  // An item already standing under this name is reused, so a record does not get two.
  int item = manager_->Find(r.name);
  if (item < 0) item = manager_->Add(r.name);
  THotKeyManager::Item& it = manager_->At(item);
  // Captures the record number and not a reference, so a press looks at the table as it is at that
  // moment.
  it.OnHotKeyActivation = [this, record](THotKeyManager::Item&) { Fired(record); };
  it.SoundFile = r.soundFile;
  // Stays true if the system refuses the key below, so SetHotKeysOn(true) tries it again; a failed
  // claim above clears it.
  r.enabled = true;
  std::string error;
  if (!manager_->SetHotKey(item, r.flags, r.key, error)) {
    // The system refused it (taken by another program, or no key): nothing stays, and
    // the user learns why. The claim goes first, so that once the failure is told nobody
    // finds the combination held by this copy.
    claim.reset();
    Log(std::string(kClaimFailure) + formatted + "  " + Label(record) + " (" + error + ")");
    manager_->Delete(item);
    wanted_[At(record)] = false;
    Changed(record);
    return false;
  }
  // From here Active() is true, and the combination stays claimed until Disable or the destructor.
  claims_[At(record)] = std::move(claim);
  wanted_[At(record)] = true;
  Changed(record);
  return true;
}

// The manager's item goes before the claim, so another copy cannot win the claim while this one
// still has the key registered. With keepEnabled the wish stays in the table for a later Enable;
// without it the hot key is also saved as off.
void HotKeyController::Disable(int record, bool keepEnabled) {
  HotKeyRecord& r = table_[At(record)];
  const int item = manager_->Find(r.name);
  if (item >= 0) manager_->Delete(item);
  if (!keepEnabled) r.enabled = false;
  claims_[At(record)].reset();
  wanted_[At(record)] = false;
  Changed(record);
}

void HotKeyController::SetHotKeysOn(bool on) {
  if (on == hotKeysOn_) return;
  if (!on) {
    for (int i = 0; i < kRecordCount; ++i) {
      // The switching key stays registered, since it is the one that can turn the rest on again.
      if (i != kEnableAllHotKeys && Wanted(i)) Disable(i, true);
    }
    hotKeysOn_ = false;
  } else {
    // Set before the loops, because Enable calls the listeners and they may ask HotKeysOn().
    hotKeysOn_ = true;
    for (int i = 0; i < kBuiltInCount; ++i) {
      if (Record(i).enabled && !Active(i)) Enable(i);
    }
    // Goes over a copy, since a listener called from Enable may add or remove rows and so
    // invalidate iterators into rows_.
    for (const ScriptRow& row : std::vector<ScriptRow>(rows_)) {
      for (int record : {StartRecord(row.number), PauseRecord(row.number)}) {
        if (Record(record).enabled && !Active(record)) Enable(record);
      }
    }
  }
  Changed(-1);
}

void HotKeyController::Fired(int record) {
  if (!IsScriptRecord(record)) {
    // A copy: the action may replace itself.
    if (auto action = actions_[At(record)]) action();
    return;
  }
  // The script number comes from the record's name, and a name that holds none runs nothing.
  std::optional<int> script = ScriptOfName(Record(record).name);
  if (!script) return;
  auto& action = IsPauseRecord(record) ? pauseScript_ : startScript_;
  if (auto copy = action) copy(*script);
}

const ScriptRow* HotKeyController::RowOf(int script) const {
  auto it = std::find_if(rows_.begin(), rows_.end(),
                         [script](const ScriptRow& row) { return row.number == script; });
  return it == rows_.end() ? nullptr : &*it;
}

// A number out of range or already listed changes nothing, so a number in rows_ is a valid index
// for hold_ and the table. The two records get their names here, which Enable needs to create
// their items.
void HotKeyController::AddScript(int number) {
  if (number < 0 || number >= kScriptCount || RowOf(number)) return;
  table_[At(StartRecord(number))].name = ScriptRecordName(number, false);
  table_[At(PauseRecord(number))].name = ScriptRecordName(number, true);
  rows_.push_back(ScriptRow{number, ""});
  Changed(StartRecord(number));
}

void HotKeyController::RemoveScript(int number) {
  if (!RowOf(number)) return;
  for (int record : {StartRecord(number), PauseRecord(number)}) {
    // Disabled while the row still exists, so that a listener asking for the label still gets the
    // file name.
    if (Wanted(record)) Disable(record, false);
  }
  std::erase_if(rows_, [number](const ScriptRow& row) { return row.number == number; });
  // Drops the selection of the removed script, or a later Apply would register a key for a script
  // without a tab.
  if (IsScriptRecord(editing_) && ScriptOf(editing_) == number) editing_ = -1;
  Changed(-1);
}

// Moves both records, the hold flag and the row to the new number, and does nothing if the old
// number has no row or the new one is taken or out of range.
void HotKeyController::RenumberScript(int from, int to) {
  if (from == to || !RowOf(from) || to < 0 || to >= kScriptCount || RowOf(to)) return;
  const std::string fileName = RowOf(from)->fileName;
  // Remembered first, because Disable clears the marks. With start on and pause off, both records
  // pass through Disable below but just the start key is enabled again at the end.
  const bool wasOn[2] = {Wanted(StartRecord(from)), Wanted(PauseRecord(from))};
  for (int record : {StartRecord(from), PauseRecord(from)}) {
    // Must come before the records move, since Disable finds the manager's item by the old name.
    // Keeping enabled lets the copied record carry the wish along.
    if (wasOn[0] || wasOn[1]) Disable(record, true);
  }
  for (int pause = 0; pause < 2; ++pause) {
    const int source = pause ? PauseRecord(from) : StartRecord(from);
    const int target = pause ? PauseRecord(to) : StartRecord(to);
    table_[At(target)] = table_[At(source)];
    table_[At(target)].name = ScriptRecordName(to, pause == 1);
    // The old number goes back to its default record, so a script that takes it later does not
    // inherit this key.
    table_[At(source)] = DefaultTable()[At(source)];
  }
  hold_[At(to)] = hold_[At(from)];
  hold_[At(from)] = false;
  for (ScriptRow& row : rows_) {
    if (row.number == from) row = ScriptRow{to, fileName};
  }
  for (int pause = 0; pause < 2; ++pause) {
    // No check of hotKeysOn_ is needed: while all are off no script record is marked as wanted, so
    // both flags are false.
    if (wasOn[pause]) Enable(pause ? PauseRecord(to) : StartRecord(to));
  }
  Changed(-1);
}

void HotKeyController::SetScriptFile(int number, std::string fileName) {
  for (ScriptRow& row : rows_) {
    if (row.number == number) row.fileName = std::move(fileName);
  }
  Changed(StartRecord(number));
}

// Makes the record the target of the next Apply and fills the fields from the manager's item, not
// the table. A record without an item, such as one switched off, shows blank fields even if the
// table holds a key for it.
EditFields HotKeyController::Select(int record) {
  editing_ = record;
  EditFields fields;
  fields.record = record;
  const int item = manager_->Find(Record(record).name);
  if (item < 0) {
    fields.applyEnabled = Wanted(record);
    return fields;
  }
  const THotKeyManager::Item& it = manager_->At(item);
  if (std::optional<KeyNameMatch> match = FindKeyName(it.HotKey)) fields.keyRow = match->row;
  fields.flags = it.ShiftState;
  fields.soundFile = it.SoundFile;
  fields.applyEnabled = true;
  // Hold belongs to a script's start key; pause and built-in keys do not offer it.
  fields.holdEnabled = IsScriptRecord(record) && !IsPauseRecord(record);
  if (fields.holdEnabled) fields.hold = hold_[At(ScriptOf(record))];
  return fields;
}

void HotKeyController::Apply(const HotKeyEdit& edit) {
  if (edit.key.empty() || editing_ < 0) return;
  const int record = editing_;
  // The old combination must go first, because SetWanted returns at once for an active record and
  // the new key would never be registered.
  if (Wanted(record) || Active(record)) Disable(record, false);
  HotKeyRecord& r = table_[At(record)];
  r.flags = edit.flags;
  r.key = edit.key;
  r.soundFile = edit.soundFile;
  if (IsScriptRecord(record) && !IsPauseRecord(record)) hold_[At(ScriptOf(record))] = edit.hold;
  SetWanted(record, true);
}

// Conflicts are looked for before the script is checked, so a taken combination gives
// kAssignedElsewhere even for a script without a row.
AssignResult HotKeyController::AssignScriptKey(int script, bool pause, uint8_t flags,
                                               const std::string& key) {
  const std::string name = CanonicalKeyName(key);
  const int target = pause ? PauseRecord(script) : StartRecord(script);
  for (int i = 0; i < kRecordCount; ++i) {
    const HotKeyRecord& other = Record(i);
    // Just registered records conflict, and the target itself is passed over, so giving a script
    // the key it already has succeeds. Modifiers must match exactly and the key name matches
    // without regard to case.
    if (i != target && Active(i) && other.flags == flags && EqualsNoCase1251(other.key, name)) {
      return kAssignedElsewhere;
    }
  }
  if (script < 0 || script >= kScriptCount || !RowOf(script)) return kNotRegistered;
  if (Wanted(target) || Active(target)) Disable(target, false);
  table_[At(target)].flags = flags;
  table_[At(target)].key = name;
  // While all hot keys are off this is still kAssigned: the key is stored and gets registered when
  // they are switched on.
  return SetWanted(target, true) ? kAssigned : kNotRegistered;
}

// Changes the table alone; registering is left to the caller, which knows whether hot keys are on.
void HotKeyController::ApplyValue(int record, const HotKeyValue& value) {
  HotKeyRecord& r = table_[At(record)];
  r.soundFile = value.sound;
  // An empty key keeps the key and its modifiers and leaves the hot key off.
  if (value.key.empty()) {
    r.enabled = false;
    return;
  }
  r.key = value.key;
  r.flags = FlagsOf(value);
  r.enabled = value.enabled;
}

// The reverse of ApplyValue plus the hold flag. The pause record of a script reports the same hold
// as its start record, and Load takes it from the start one.
HotKeyValue HotKeyController::ValueOf(int record) const {
  const HotKeyRecord& r = Record(record);
  HotKeyValue value{
      r.enabled, r.key,      (r.flags & kShift) != 0, (r.flags & kAlt) != 0, (r.flags & kCtrl) != 0,
      false,     r.soundFile};
  if (IsScriptRecord(record)) value.hold = hold_[At(ScriptOf(record))];
  return value;
}

// Replaces the whole state, in an order that matters: old registrations go while the table still
// holds their names, then the switch and the values are set, then the enabled records are
// registered.
void HotKeyController::Load(const HotKeySettings& settings) {
  for (int i = 0; i < kRecordCount; ++i) {
    if (Wanted(i) || Active(i)) Disable(i, false);
  }
  loaded_ = true;
  // While hot keys are off only the one that switches them on is registered.
  hotKeysOn_ = settings.enableHK;
  manager_->SetTransparent(settings.transparentHotKeys);
  for (int i = 0; i < kBuiltInCount; ++i) ApplyValue(i, settings.builtIn[At(i)]);
  for (int i = 0; i < kBuiltInCount; ++i) {
    if (Record(i).enabled && (hotKeysOn_ || i == kEnableAllHotKeys)) Enable(i);
  }
  for (const ScriptHotKeySetting& s : settings.scripts) {
    if (!RowOf(s.number)) continue;  // the records of a script without a tab have no name
    ApplyValue(StartRecord(s.number), s.start);
    ApplyValue(PauseRecord(s.number), s.pause);
    hold_[At(s.number)] = s.start.hold;
  }
  for (const ScriptRow& row : std::vector<ScriptRow>(rows_)) {
    for (int record : {StartRecord(row.number), PauseRecord(row.number)}) {
      if (Record(record).enabled && hotKeysOn_) Enable(record);
    }
  }
  Changed(-1);
}

// Saves the enabled flags and not the marks, so keys put aside by switching all off are still
// saved as enabled. Scripts without a row are left out.
void HotKeyController::Collect(HotKeySettings& settings) const {
  settings.enableHK = hotKeysOn_;
  settings.transparentHotKeys = manager_->Transparent();
  for (int i = 0; i < kBuiltInCount; ++i) settings.builtIn[At(i)] = ValueOf(i);
  settings.scripts.clear();
  for (const ScriptRow& row : rows_) {
    settings.scripts.push_back(ScriptHotKeySetting{row.number, ValueOf(StartRecord(row.number)),
                                                   ValueOf(PauseRecord(row.number))});
  }
  // Rows stand in the order the tabs were added, and renumbering keeps a row's place, so sorting
  // makes the saved order depend on the numbers alone.
  std::sort(settings.scripts.begin(), settings.scripts.end(),
            [](const ScriptHotKeySetting& a, const ScriptHotKeySetting& b) {
              return a.number < b.number;
            });
}

}  // namespace kestrix::hotkeys

// The registry, the clipboard, named locks, atoms and sounds.
#include "platform/win32/win32_api.h"
//
#include <mmsystem.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/name_hash.h"
#include "platform/win32/scoped_handles.h"
#include "platform/win32/win32_desktop.h"

namespace kestrix::win32 {

namespace {

constexpr UINT kCodePage1251 = 1251;
constexpr LCID kRussianLocale = 1049;  // text on the clipboard carries it
constexpr size_t kMaxAtomName = 255;

HKEY RootKey(platform::RegistryRoot root) {
  return root == platform::RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// A value as text: strings up to their terminator, numbers in decimal; other types
// (binary, multi-strings) have no text and read as missing.
std::optional<std::string> ValueText(DWORD type, const std::vector<char>& data) {
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    return std::string(data.data(), strnlen(data.data(), data.size()));
  }
  if (type == REG_DWORD && data.size() >= sizeof(DWORD)) {
    DWORD number;
    std::memcpy(&number, data.data(), sizeof number);
    return std::to_string(number);
  }
  return std::nullopt;
}

std::wstring Wide1251(const std::string& text) {
  if (text.empty()) return {};
  int n = ::MultiByteToWideChar(kCodePage1251, 0, text.data(), static_cast<int>(text.size()),
                                nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(kCodePage1251, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        n);
  return wide;
}

// Characters 1251 lacks become "?".
std::string Narrow1251(const wchar_t* text, size_t length) {
  if (length == 0) return {};
  int n = ::WideCharToMultiByte(kCodePage1251, 0, text, static_cast<int>(length), nullptr, 0, "?",
                                nullptr);
  std::string narrow(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(kCodePage1251, 0, text, static_cast<int>(length), narrow.data(), n, "?",
                        nullptr);
  return narrow;
}

// OpenClipboard fails while another program has the clipboard open; it is tried a few
// times, as that program is about to close it.
class ClipboardSession {
 public:
  ClipboardSession() {
    for (int attempt = 0; attempt < 10 && !open_; ++attempt) {
      open_ = ::OpenClipboard(nullptr) != 0;
      if (!open_) ::Sleep(10);
    }
  }
  ~ClipboardSession() {
    if (open_) ::CloseClipboard();
  }
  ClipboardSession(const ClipboardSession&) = delete;
  ClipboardSession& operator=(const ClipboardSession&) = delete;
  bool open() const { return open_; }

 private:
  bool open_ = false;
};

// Puts a copy of bytes on the open clipboard; the system owns the memory once it accepts it.
bool PutOnClipboard(UINT format, const void* bytes, size_t size) {
  GlobalMemory memory(size);
  if (!memory.get()) return false;
  {
    GlobalView view(memory.get());
    if (!view.data()) return false;
    std::memcpy(view.data(), bytes, size);
  }
  if (!::SetClipboardData(format, memory.get())) return false;
  memory.release();
  return true;
}

class Win32NamedLock final : public platform::NamedLock {
 public:
  Win32NamedLock(std::shared_ptr<HeldLockNames> held, std::string name, UniqueHandle mutex)
      : held_(std::move(held)), name_(std::move(name)), mutex_(std::move(mutex)) {}
  // A Win32 mutex can be released only by the thread that took it; the engine's locks
  // live in one scope of one runner thread.
  ~Win32NamedLock() override {
    ::ReleaseMutex(mutex_.get());
    std::lock_guard lock(held_->mutex);
    held_->names.erase(name_);
  }

 private:
  std::shared_ptr<HeldLockNames> held_;
  std::string name_;
  UniqueHandle mutex_;
};

}  // namespace

std::optional<std::string> Win32Desktop::RegistryRead(platform::RegistryRoot root,
                                                      const std::string& key,
                                                      const std::string& name) {
  RegistryKey opened;
  if (::RegOpenKeyExA(RootKey(root), key.c_str(), 0, KEY_QUERY_VALUE, opened.out()) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The value may grow between asking its size and reading it: ask again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0, size = 0;
    if (::RegQueryValueExA(opened.get(), name.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    std::vector<char> data(size + 1, '\0');
    LONG result = ::RegQueryValueExA(opened.get(), name.c_str(), nullptr, &type,
                                     reinterpret_cast<BYTE*>(data.data()), &size);
    if (result == ERROR_MORE_DATA) continue;
    if (result != ERROR_SUCCESS) return std::nullopt;
    data.resize(size);
    return ValueText(type, data);
  }
  return std::nullopt;
}

// The key is created when missing; values are written as strings.
bool Win32Desktop::RegistryWrite(platform::RegistryRoot root, const std::string& key,
                                 const std::string& name, const std::string& value) {
  RegistryKey opened;
  if (::RegCreateKeyExA(RootKey(root), key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        opened.out(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  return ::RegSetValueExA(opened.get(), name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

// The Unicode text, converted to 1251 here, so the result does not depend on the system's
// ANSI code page; the ANSI text only when there is no Unicode one.
std::string Win32Desktop::ClipboardText() {
  std::lock_guard lock(clipboardMutex_);
  ClipboardSession session;
  if (!session.open()) return {};
  if (HANDLE wide = ::GetClipboardData(CF_UNICODETEXT)) {
    GlobalView view(wide);
    const auto* text = static_cast<const wchar_t*>(view.data());
    return text ? Narrow1251(text, wcsnlen(text, view.size() / sizeof(wchar_t))) : std::string();
  }
  if (HANDLE narrow = ::GetClipboardData(CF_TEXT)) {
    GlobalView view(narrow);
    const auto* text = static_cast<const char*>(view.data());
    return text ? std::string(text, strnlen(text, view.size())) : std::string();
  }
  return {};
}

// CF_TEXT in 1251 with the Russian locale, and the same text as Unicode, so programs that
// read either get the same characters.
bool Win32Desktop::SetClipboardText(const std::string& text) {
  std::lock_guard lock(clipboardMutex_);
  ClipboardSession session;
  if (!session.open() || !::EmptyClipboard()) return false;
  std::wstring wide = Wide1251(text);
  LCID locale = kRussianLocale;
  return PutOnClipboard(CF_TEXT, text.c_str(), text.size() + 1) &&
         PutOnClipboard(CF_LOCALE, &locale, sizeof locale) &&
         PutOnClipboard(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
}

std::string MutexNameFor(const std::string& lockName) {
  return "Kestrix.Lock." + NameHashText(lockName);
}

std::unique_ptr<platform::NamedLock> Win32Desktop::TryLockNamed(const std::string& name) {
  std::lock_guard lock(heldLocks_->mutex);
  if (heldLocks_->names.count(name)) return nullptr;
  UniqueHandle mutex(::CreateMutexA(nullptr, FALSE, MutexNameFor(name).c_str()));
  if (!mutex) return nullptr;
  // An abandoned mutex (its holder died) is ours now, as a free one would be.
  DWORD result = ::WaitForSingleObject(mutex.get(), 0);
  if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) return nullptr;
  heldLocks_->names.insert(name);
  return std::make_unique<Win32NamedLock>(heldLocks_, name, std::move(mutex));
}

uint16_t Win32Desktop::AddAtom(const std::string& name) {
  if (name.empty() || name.size() > kMaxAtomName) return 0;
  return ::GlobalAddAtomA(name.c_str());
}

uint16_t Win32Desktop::FindAtom(const std::string& name) {
  if (name.empty() || name.size() > kMaxAtomName) return 0;
  return ::GlobalFindAtomA(name.c_str());
}

// GlobalDeleteAtom answers 0 on success and the atom itself on failure.
bool Win32Desktop::DeleteAtom(uint16_t atom) {
  return atom != 0 && ::GlobalDeleteAtom(atom) == 0;
}

bool Win32Desktop::PlaySoundFile(const std::string& path) {
  return ::PlaySoundA(path.c_str(), nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT) != 0;
}

void Win32Desktop::PlayBuiltinSound() {
  ::MessageBeep(MB_OK);
}

}  // namespace kestrix::win32

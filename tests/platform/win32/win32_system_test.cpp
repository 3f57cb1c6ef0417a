// Registry, clipboard, named locks and atoms of the Win32 desktop.
#include "platform/win32/win32_api.h"
//
#include <gtest/gtest.h>

#include <thread>

#include "platform/win32/win32_desktop.h"

namespace kestrix::win32 {
namespace {

using platform::RegistryRoot;

// The tests call Win32Desktop and check the result by a second call or straight through the Win32
// API. What they touch is shared beyond this process: registry, clipboard and atoms. Registry keys
// and atom names therefore carry the process id, and the fixture removes the registry keys after
// each test, whether or not it wrote any.
constexpr char kTestKey[] = "Software\\Kestrix-test";

class Win32System : public ::testing::Test {
 protected:
  // Each test program has its own key below the test key, which goes when it is empty
  // (other test programs run at the same time).
  void TearDown() override {
    ::RegDeleteTreeA(HKEY_CURRENT_USER, OwnKey().c_str());
    ::RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
  }
  // Process 4321 works in "Software\Kestrix-test\4321". TearDown deletes this key first, since
  // RegDeleteKeyA refuses a key that still has subkeys.
  static std::string OwnKey() {
    return std::string(kTestKey) + "\\" + std::to_string(::GetCurrentProcessId());
  }
  Win32Desktop desktop;
};

TEST_F(Win32System, RegistryRoundTripUnderTheCurrentUser) {
  const std::string key = OwnKey();
  EXPECT_EQ(desktop.RegistryRead(RegistryRoot::CurrentUser, key, "*x"), std::nullopt);
  ASSERT_TRUE(desktop.RegistryWrite(RegistryRoot::CurrentUser, key, "*x", "1"));
  ASSERT_TRUE(desktop.RegistryWrite(RegistryRoot::CurrentUser, key, "empty", ""));
  EXPECT_EQ(desktop.RegistryRead(RegistryRoot::CurrentUser, key, "*x"), "1");
  // An empty value is told apart from a missing one, which gives nullopt.
  EXPECT_EQ(desktop.RegistryRead(RegistryRoot::CurrentUser, key, "empty"), "");
  EXPECT_EQ(desktop.RegistryRead(RegistryRoot::CurrentUser, key, "missing"), std::nullopt);

  // A number written by another program reads in decimal.
  HKEY opened;
  ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE, &opened), 0);
  // Above 2147483647 on purpose: read as signed it would come out as -294967296.
  DWORD number = 4000000000u;
  ::RegSetValueExA(opened, "number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof number);
  ::RegCloseKey(opened);
  EXPECT_EQ(desktop.RegistryRead(RegistryRoot::CurrentUser, key, "number"), "4000000000");
}

TEST_F(Win32System, MachineValuesAreReadAndMissingOnesAreNot) {
  EXPECT_TRUE(desktop
                  .RegistryRead(RegistryRoot::LocalMachine,
                                "Software\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion")
                  .has_value());
  EXPECT_EQ(desktop.RegistryRead(RegistryRoot::LocalMachine, "Software\\Kestrix-none", "x"),
            std::nullopt);
}

TEST_F(Win32System, AMissingSoundFileIsNotPlayed) {
  EXPECT_FALSE(desktop.PlaySoundFile("C:\\no-such-folder\\none.wav"));
}

TEST_F(Win32System, ClipboardRoundTripIsCodePage1251WithUnicodeBeside) {
  const std::string text = "hello \xCF\xF0\xE8\xE2\xE5\xF2";  // "hello Привет" in 1251
  ASSERT_TRUE(desktop.SetClipboardText(text));
  EXPECT_EQ(desktop.ClipboardText(), text);

  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE wide = ::GetClipboardData(CF_UNICODETEXT);
  // The text is copied while the memory is locked; the pointer must not be used after the unlock.
  std::wstring unicode = wide ? static_cast<const wchar_t*>(::GlobalLock(wide)) : L"";
  if (wide) ::GlobalUnlock(wide);
  ::CloseClipboard();
  EXPECT_EQ(unicode, L"hello \x041F\x0440\x0438\x0432\x0435\x0442");

  ASSERT_TRUE(desktop.SetClipboardText(""));
  EXPECT_EQ(desktop.ClipboardText(), "");
}

TEST_F(Win32System, NamedLockExcludesEveryOtherHolderUntilReleased) {
  const std::string name = "C:\\Scripts\\array.txt";
  auto lock = desktop.TryLockNamed(name);
  ASSERT_NE(lock, nullptr);
  // A Win32 mutex lets its owning thread in again, so this refusal can't rest on mutex ownership
  // alone.
  EXPECT_EQ(desktop.TryLockNamed(name), nullptr);  // the same thread again
  std::unique_ptr<platform::NamedLock> fromOtherThread;
  // The join makes the result final before it is checked.
  std::thread([&] { fromOtherThread = desktop.TryLockNamed(name); }).join();
  EXPECT_EQ(fromOtherThread, nullptr);
  Win32Desktop secondDesktop;
  EXPECT_EQ(secondDesktop.TryLockNamed(name), nullptr);
  // Names are compared as text, not as paths: with forward slashes the lock is free although the
  // first is still held.
  EXPECT_NE(desktop.TryLockNamed("C:/Scripts/array.txt"), nullptr);  // another name

  lock.reset();
  // The lock is kept in fromOtherThread and so outlives the thread that took it.
  std::thread([&] { fromOtherThread = desktop.TryLockNamed(name); }).join();
  EXPECT_NE(fromOtherThread, nullptr);
}

TEST_F(Win32System, AtomsIgnoreCaseAndAreDeleted) {
  const std::string name = "KestrixAtom." + std::to_string(::GetCurrentProcessId());
  uint16_t atom = desktop.AddAtom(name);
  ASSERT_NE(atom, 0);
  EXPECT_EQ(desktop.FindAtom(name), atom);
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(desktop.FindAtom(upper), atom);
  EXPECT_TRUE(desktop.DeleteAtom(atom));
  // Added once and deleted once, the atom is gone; looking it up did not add to its use count.
  EXPECT_EQ(desktop.FindAtom(name), 0);
  EXPECT_FALSE(desktop.DeleteAtom(0));
  EXPECT_EQ(desktop.AddAtom(""), 0);
  // Atom names end at 255 bytes, so 256 is the first length refused.
  EXPECT_EQ(desktop.AddAtom(std::string(256, 'a')), 0);
}

}  // namespace
}  // namespace kestrix::win32

// Registry, clipboard, named locks, atoms and sounds of the simulated desktop.
#include <gtest/gtest.h>

#include "sim_test_support.h"

namespace kestrix::sim {
namespace {

using platform::RegistryRoot;
using testing::Load;

// The JSON is UTF-8, while the desktop hands out text in code page 1251, which is why the tests
// compare with byte escapes. The full and the short name of the root both lead to CurrentUser.
const char* kDesk = R"({
  "clipboard": "копия",
  "registry": [{"key": "HKEY_CURRENT_USER\\Software\\Kestrix", "name": "*x", "value": "1"},
               {"key": "HKCU\\Software\\Программа", "name": "Имя", "value": "значение"}]})";

class SimSystemTest : public ::testing::Test {
 protected:
  SimDesktop d{Load(kDesk)};
};

TEST_F(SimSystemTest, RegistryKeysAndNamesIgnoreCase) {
  EXPECT_EQ(d.RegistryRead(RegistryRoot::CurrentUser, "software\\kestrix", "*X"), "1");
  EXPECT_EQ(d.RegistryRead(RegistryRoot::LocalMachine, "Software\\Kestrix", "*x"), std::nullopt)
      << "another root";
  EXPECT_EQ(d.RegistryRead(RegistryRoot::CurrentUser, "Software\\Kestrix", "*y"), std::nullopt);
  // Cyrillic letters fold too: "ПРОГРАММА" and "имя" in code page 1251.
  EXPECT_EQ(d.RegistryRead(RegistryRoot::CurrentUser,
                           "Software\\\xCF\xD0\xCE\xC3\xD0\xC0\xCC\xCC\xC0", "\xE8\xEC\xFF"),
            "\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5");

  ASSERT_TRUE(d.RegistryWrite(RegistryRoot::LocalMachine, "Software\\New", "v", "a"));
  // Both key and value name differ only in case from the first write, so this must replace "a"
  // instead of adding a second value.
  ASSERT_TRUE(d.RegistryWrite(RegistryRoot::LocalMachine, "SOFTWARE\\NEW", "V", "b"));
  EXPECT_EQ(d.RegistryRead(RegistryRoot::LocalMachine, "software\\new", "v"), "b")
      << "one value, written twice";
}

TEST_F(SimSystemTest, ClipboardHoldsCp1251Text) {
  // Five letters give five bytes; left in UTF-8 they would be ten.
  EXPECT_EQ(d.ClipboardText(), "\xEA\xEE\xEF\xE8\xFF");
  ASSERT_TRUE(d.SetClipboardText("new"));
  EXPECT_EQ(d.ClipboardText(), "new");
}

TEST_F(SimSystemTest, NamedLockIsHeldWhileItsObjectLives) {
  auto first = d.TryLockNamed("Kestrixmutex_F1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(d.TryLockNamed("Kestrixmutex_F1"), nullptr);
  // The lock returned here is a temporary and is released at the end of the statement, so it does
  // not disturb the checks that follow.
  EXPECT_NE(d.TryLockNamed("kestrixmutex_f1"), nullptr) << "names are exact";
  first.reset();
  EXPECT_NE(d.TryLockNamed("Kestrixmutex_F1"), nullptr);
}

TEST(SimLockLifetimeTest, LockMayOutliveItsDesktop) {
  // Declared outside the inner block so that the lock is destroyed after the desktop that issued
  // it.
  std::unique_ptr<platform::NamedLock> lock;
  {
    SimDesktop d{Scenario{}};
    lock = d.TryLockNamed("x");
    ASSERT_NE(lock, nullptr);
  }
  lock.reset();  // must not touch the destroyed desktop
}

TEST_F(SimSystemTest, AtomsAreCountedAndIgnoreCase) {
  uint16_t atom = d.AddAtom("Kestrix");
  EXPECT_GE(atom, 0xC000);
  // Adding the name again in another case returns the same atom and raises its count to two. That
  // is why two deletions succeed, the name can be found between them, and the third fails.
  EXPECT_EQ(d.AddAtom("KESTRIX"), atom);
  EXPECT_EQ(d.FindAtom("kestrix"), atom);
  EXPECT_NE(d.AddAtom("Other"), atom);
  ASSERT_TRUE(d.DeleteAtom(atom));
  EXPECT_EQ(d.FindAtom("Kestrix"), atom) << "one reference left";
  ASSERT_TRUE(d.DeleteAtom(atom));
  EXPECT_EQ(d.FindAtom("Kestrix"), 0);
  EXPECT_FALSE(d.DeleteAtom(atom));
  EXPECT_EQ(d.AddAtom(""), 0);
  // Names may have at most 255 characters; for a longer or empty one the result is 0, which is
  // never a valid atom.
  EXPECT_EQ(d.AddAtom(std::string(256, 'a')), 0);
}

TEST_F(SimSystemTest, SoundFilesPlayWhenTheyCanBeOpened) {
  // The file is a script, not a sound: being able to open it is enough for success here.
  EXPECT_TRUE(d.PlaySoundFile(std::string(KESTRIX_FIXTURES) + "/make-bmp-fixtures.py"));
  EXPECT_FALSE(d.PlaySoundFile(std::string(KESTRIX_FIXTURES) + "/no-such.wav"));
  EXPECT_FALSE(d.PlaySoundFile(""));
}

TEST(SimDesktopTest, NameAndClock) {
  VirtualClock clock(500);
  SimDesktop d{Scenario{}, clock};
  EXPECT_EQ(d.BackendName(), "sim");
  // Compares addresses, so the desktop must use the very clock it was given and not a copy.
  EXPECT_EQ(&d.clock(), &clock);
  // An empty scenario falls back to a screen of 1920 by 1080.
  EXPECT_EQ(d.ScreenRect(), (platform::Rect{0, 0, 1920, 1080}));
}

}  // namespace
}  // namespace kestrix::sim

// Clipboard between two connections, registry, atoms, locks and the process services the
// desktop forwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/sim/sim_desktop.h"
#include "platform/x11/selection_owner.h"
#include "xvfb_fixture.h"

namespace kestrix::x11::testing {
namespace {

namespace fs = std::filesystem;

// The tests cover the desktop's services beyond windows: clipboard, registry, atoms, named locks
// and processes. The two constants are the same text in code page 1251, which the desktop's calls
// take and return, and in UTF-8, which other X clients see. State that must be shared is checked
// from a second side: another desktop on the same server, a plain client, a desktop opened later
// on the same registry file, or the process services behind the desktop.
const std::string kHello1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, world";
const std::string kHelloUtf8 = "Привет, world";

class X11SystemTest : public X11Fixture {};

TEST_F(X11SystemTest, ClipboardTextTravelsBetweenConnections) {
  // A second desktop on the same server has its own connection, so the text has to travel through
  // the X selection.
  std::unique_ptr<X11Desktop> other = OpenDesktop();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->ClipboardText(), "") << "nobody owns the clipboard yet";
  ASSERT_TRUE(desktop_->SetClipboardText(kHello1251));
  EXPECT_EQ(other->ClipboardText(), kHello1251);
  EXPECT_EQ(desktop_->ClipboardText(), kHello1251) << "we answer our own requests too";

  // Another client sees UTF-8.
  Window requestor = client_->Create({.width = 1, .height = 1});
  // A plain client asks for the selection, so this checks the form in which the desktop answers
  // others, not just its own kind.
  std::optional<std::string> text = ReadClipboard(client_->display(), requestor, 2000);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, kHelloUtf8);

  // The other desktop takes the clipboard over; the first one follows.
  ASSERT_TRUE(other->SetClipboardText("second"));
  // The first desktop must notice that it lost the selection and must not answer from the text it
  // set earlier.
  EXPECT_EQ(desktop_->ClipboardText(), "second");
}

TEST_F(X11SystemTest, ClipboardOwnerThatNeverAnswersTimesOut) {
  // The window belongs to a connection that does not answer selection requests during this test.
  // ClipboardText must give up waiting and return an empty string.
  Window mute = client_->Create({.width = 1, .height = 1});
  Atom clipboard = XInternAtom(client_->display(), "CLIPBOARD", False);
  XSetSelectionOwner(client_->display(), clipboard, mute, CurrentTime);
  // The ownership must be in force at the server before the desktop, on another connection, asks
  // for the text.
  XSync(client_->display(), False);
  EXPECT_EQ(desktop_->ClipboardText(), "");
}

class X11RegistryTest : public X11Fixture {
 protected:
  void SetUp() override {
    X11Fixture::SetUp();
    folder_ = fs::temp_directory_path() / ("kestrix-x11-registry-" + std::to_string(getpid()));
    // Leftovers of an earlier run with the same process id would make the first read find a value.
    fs::remove_all(folder_);
  }
  void TearDown() override {
    fs::remove_all(folder_);
    X11Fixture::TearDown();
  }
  fs::path folder_;
};

TEST_F(X11RegistryTest, ValuesPersistInTheFileAndKeysIgnoreCase) {
  if (IsSkipped()) return;
  fs::path file = folder_ / "sub" / "registry.json";
  {
    // The folder "sub" does not exist yet, so the write has to create it. The inner scope ends
    // this desktop before the next one opens, so the value read later must come from the file.
    std::unique_ptr<X11Desktop> desktop = OpenDesktop({.registryFile = file});
    EXPECT_EQ(desktop->RegistryRead(platform::RegistryRoot::CurrentUser, "Software\\K", "v"),
              std::nullopt);
    ASSERT_TRUE(desktop->RegistryWrite(platform::RegistryRoot::CurrentUser, "Software\\K", "Name",
                                       kHello1251));
  }
  std::unique_ptr<X11Desktop> desktop = OpenDesktop({.registryFile = file});
  // Case and the backslashes at either end of the key do not matter, and the value's name ignores
  // case as well.
  EXPECT_EQ(desktop->RegistryRead(platform::RegistryRoot::CurrentUser, "\\software\\k\\", "NAME"),
            kHello1251);
  // The roots are separate: the same key and name under another root find nothing.
  EXPECT_EQ(desktop->RegistryRead(platform::RegistryRoot::LocalMachine, "Software\\K", "Name"),
            std::nullopt);

  // A file we cannot read is left as it is.
  std::ofstream(file) << "{ not json";
  // This desktop has already read the file successfully, so the write must look at the file again
  // to see that it no longer parses.
  EXPECT_FALSE(desktop->RegistryWrite(platform::RegistryRoot::CurrentUser, "k", "n", "v"));
  std::ifstream in(file);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "{ not json");
}

TEST_F(X11SystemTest, AtomsCountReferencesAndLocksExcludeEachOther) {
  uint16_t atom = desktop_->AddAtom("Kestrix");
  ASSERT_GE(atom, 0xC000);
  // The name in another case gives the same atom and adds a second reference. It therefore takes
  // two deletes to remove it, and a third one fails.
  EXPECT_EQ(desktop_->AddAtom("KESTRIX"), atom);
  EXPECT_EQ(desktop_->FindAtom("kestrix"), atom);
  EXPECT_TRUE(desktop_->DeleteAtom(atom));
  EXPECT_EQ(desktop_->FindAtom("kestrix"), atom) << "one reference is left";
  EXPECT_TRUE(desktop_->DeleteAtom(atom));
  EXPECT_EQ(desktop_->FindAtom("kestrix"), 0);
  EXPECT_FALSE(desktop_->DeleteAtom(atom));

  std::string name = "kestrix-x11-test-" + std::to_string(getpid());
  std::unique_ptr<platform::NamedLock> lock = desktop_->TryLockNamed(name);
  ASSERT_NE(lock, nullptr);
  // The lock excludes a second holder even within the same process.
  EXPECT_EQ(desktop_->TryLockNamed(name), nullptr);
  // Destroying the object releases the lock.
  lock.reset();
  EXPECT_NE(desktop_->TryLockNamed(name), nullptr);
  EXPECT_FALSE(desktop_->PlaySoundFile("/nonexistent.wav"));
}

TEST_F(X11SystemTest, ProcessCallsGoToTheServicesGivenAtConstruction) {
  // The simulated desktop stands behind the X one as its process services, so each effect can be
  // checked on both sides.
  sim::SimDesktop processes{sim::Scenario{}};
  std::string error;
  std::unique_ptr<X11Desktop> desktop =
      X11Desktop::Open({.displayName = display_}, processes, SystemClock(), error);
  ASSERT_NE(desktop, nullptr) << error;
  platform::StartedProcess started = desktop->StartProcess("game.exe", "", 1);
  ASSERT_TRUE(started.started);
  EXPECT_EQ(processes.Processes().size(), desktop->Processes().size());
  platform::ProcessRef handle = desktop->OpenProcess(platform::access::kAllAccess, started.pid);
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(desktop->TerminateProcess(handle, 0));
  // The process was ended through the X desktop, and the simulation no longer opens it either.
  EXPECT_EQ(processes.OpenProcess(platform::access::kAllAccess, started.pid), nullptr);

  // Without process services every call fails.
  EXPECT_EQ(desktop_->OpenProcess(platform::access::kAllAccess, getpid()), nullptr);
  EXPECT_FALSE(desktop_->StartProcess("true", "", 1).started);
}

}  // namespace
}  // namespace kestrix::x11::testing

// kestrix: the program with its main window.
#include <QApplication>
#include <QMessageBox>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>

#include "app/runner_services.h"
#include "app/settings_apply.h"
#include "app/ui/desktop_factory.h"
#include "app/ui/language_apply.h"
#include "app/ui/main_window.h"
#include "app/ui/plugin_hooks.h"
#include "app/ui/settings_hooks.h"
#include "app/ui/text_convert.h"
#include "app/user_folders.h"
#include "base/executable_path.h"

namespace {

// An exception that escapes an event handler ends the program after one box.
class KestrixApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
      Fail(error.what());
    } catch (...) {
      Fail("an exception of no standard type");
    }
  }

 private:
  // The error's text goes to the standard error, the box says that there was one.
  [[noreturn]] static void Fail(const char* what) {
    std::cerr << "kestrix: uncaught error: " << what << '\n';
    QMessageBox::critical(nullptr, QString(), kestrix::ui::CatalogText(310),
                          QMessageBox::Ok | QMessageBox::Cancel);
    std::exit(EXIT_FAILURE);
  }
};

}  // namespace

int main(int argc, char** argv) {
  KestrixApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QString());
  std::vector<std::string> parameters;
  for (int i = 1; i < argc; ++i)
    parameters.push_back(kestrix::ui::ToCp1251(QString::fromLocal8Bit(argv[i])));

  // KESTRIX_SCENARIO names a scenario for the simulated desktop; without it the program
  // acts on the real desktop where there is one.
  const char* scenario = std::getenv("KESTRIX_SCENARIO");
  std::string error;
  auto desktop = kestrix::ui::MakeProgramDesktop(scenario ? scenario : "", error);
  if (!desktop) {
    std::cerr << "kestrix: " << error << '\n';
    return 2;
  }
  kestrix::RunnerServices services;
  // The program's folder as the scripts see it, with its closing separator, and the
  // settings file: the executable's folder, or the user's folders (docs/kestrix.md).
  const kestrix::UserFolders folders = kestrix::ChooseUserFolders(
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()),
      kestrix::ProcessFolderEnvironment());
  kestrix::CreateUserFolders(folders);
  std::string folder = (folders.programFolder / "").string();
  std::string executable = kestrix::ProgramExecutablePath();
  if (executable.empty()) {
    executable = kestrix::ui::ToCp1251(QCoreApplication::applicationFilePath());
  }
  // Problems in the settings file go to standard error until the log window exists.
  kestrix::ui::IniSettingsHooks settings;
  kestrix::ui::PluginHooks features;
  kestrix::ui::TfmMain window(kestrix::ui::TfmMain::Setup{*desktop,
                                                          services,
                                                          folder,
                                                          parameters,
                                                          &settings,
                                                          &features,
                                                          {},
                                                          {},
                                                          executable,
                                                          folders.settingsFile.string(),
                                                          {}});
  window.show();
  window.AfterCreate();
  return app.exec();
}

// The settings file: read into the settings, which are then written back.
#include <vector>

#include "app/settings.h"
#include "app/settings_ini.h"
#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrix;
  TMyMemIniFile ini = TMyMemIniFile::FromText(fuzz::Text(data, size));
  std::vector<SettingsProblem> problems;
  Settings settings = LoadSettings(ini, &problems);
  SaveSettings(settings, ini);
  ini.Text();
  return 0;
}

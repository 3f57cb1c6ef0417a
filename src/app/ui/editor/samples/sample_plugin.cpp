// A plug-in in C++: two script functions, tools.hello and tools.length, built against the
// program's plug-in header "plugins/plugin_abi.h".
// Build it as a DLL named tools.dll and put it in the folder "Plugins" of the program.
// A script then calls it like a built-in function:   set $a tools.hello (world)
#include <cstdio>
#include <cstring>

#include "plugins/plugin_abi.h"

#ifdef _WIN32
#define EXPORT extern "C" __declspec(dllexport)
#else
#define EXPORT extern "C" __attribute__((visibility("default")))
#endif

using kestrix::plugins::tInitStruct;
using kestrix::plugins::tParamStruct;

namespace {

tInitStruct init{};
char* names[2] = {};

}  // namespace

// Versions from 2.18 on pass the structures of the header.
EXPORT tInitStruct* KESTRIX_PLUGIN_CALL InitPlugin(uint32_t, uint32_t, const double* version) {
  init.FunctionCount = 0;
  if (*version < 2.18) return &init;
  names[0] = new char[6]{"Hello"};
  names[1] = new char[7]{"Length"};
  init.FunctionNames = names;
  init.FunctionCount = 2;
  return &init;
}

EXPORT void KESTRIX_PLUGIN_CALL DonePlugin() {
  for (char*& name : names) {
    delete[] name;
    name = nullptr;
  }
}

EXPORT void KESTRIX_PLUGIN_CALL Hello(tParamStruct* param) {
  std::snprintf(param->Result, sizeof param->Result, "Hello, %s!", param->ParamString);
}

EXPORT void KESTRIX_PLUGIN_CALL Length(tParamStruct* param) {
  std::snprintf(param->Result, sizeof param->Result, "%zu", std::strlen(param->ParamString));
}

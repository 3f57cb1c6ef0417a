#pragma once
// Environment variables set and removed by tests, on Linux and on Windows alike.
#include <cstdlib>
#include <string>

namespace kestrix::testing {

inline void SetEnvironment(const std::string& name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name.c_str(), value.c_str());
#else
  ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

inline void RemoveEnvironment(const std::string& name) {
#ifdef _WIN32
  _putenv_s(name.c_str(), "");  // an empty value removes the variable there
#else
  ::unsetenv(name.c_str());
#endif
}

}  // namespace kestrix::testing

#pragma once
// The binary interface between the program and its plug-in libraries. The structures are
// packed (no gaps between fields) on every build. The 32-bit Windows build has 32-bit
// pointers and the stdcall convention, so libraries made for that interface load as they
// are; the 64-bit builds keep the same fields in the same order with 8-byte pointers and
// the platform's one calling convention (docs/plugins.md gives the offsets of all three).
#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define KESTRIX_PLUGIN_CALL __stdcall
#else
#define KESTRIX_PLUGIN_CALL
#endif

namespace kestrix::plugins {

// The interface version handed to InitPlugin, by address.
inline constexpr double kInterfaceVersion = 2.19;
// Result's size: one mebibyte of text and its terminating zero.
inline constexpr size_t kResultSize = 1048577;

#pragma pack(push, 1)

// Owned by the plug-in and returned by InitPlugin.
struct tInitStruct {
  uint32_t FunctionCount;  // the program counts it down to 0 while it registers the names
  char** FunctionNames;    // FunctionCount pointers to zero-terminated names (code page 1251)
};

// Where a function may return its text instead of Result.
struct tResultText {
  uint8_t UseText;  // non-zero: the result is Text, at most Length characters
  uint32_t Length;
  const char* Text;
};

// Owned by the program, one for all scripts; every function receives its address.
struct tParamStruct {
  uint32_t WindowHandle;  // the calling script's work window, 0 when none
  uint32_t WindowPID;     // the work window's process
  tResultText* Reserved;
  const char* ParamString;      // the arguments with variables and functions substituted
  const char* ParamStringOrig;  // the arguments as written
  char Result[kResultSize];     // zero-filled before each call
};

#pragma pack(pop)

using InitPluginFn = tInitStruct*(KESTRIX_PLUGIN_CALL*)(uint32_t app, uint32_t scr,
                                                        const double* version);
using DonePluginFn = void(KESTRIX_PLUGIN_CALL*)();
using PluginFunctionFn = void(KESTRIX_PLUGIN_CALL*)(tParamStruct* param);

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(void*) == 4);
static_assert(offsetof(tInitStruct, FunctionNames) == 4 && sizeof(tInitStruct) == 8);
static_assert(offsetof(tResultText, Length) == 1 && offsetof(tResultText, Text) == 5 &&
              sizeof(tResultText) == 9);
static_assert(offsetof(tParamStruct, WindowPID) == 4 && offsetof(tParamStruct, Reserved) == 8 &&
              offsetof(tParamStruct, ParamString) == 12 &&
              offsetof(tParamStruct, ParamStringOrig) == 16 &&
              offsetof(tParamStruct, Result) == 20 && sizeof(tParamStruct) == 20 + kResultSize);
#else
static_assert(sizeof(void*) == 8);
static_assert(offsetof(tInitStruct, FunctionNames) == 4 && sizeof(tInitStruct) == 12);
static_assert(offsetof(tResultText, Length) == 1 && offsetof(tResultText, Text) == 5 &&
              sizeof(tResultText) == 13);
static_assert(offsetof(tParamStruct, WindowPID) == 4 && offsetof(tParamStruct, Reserved) == 8 &&
              offsetof(tParamStruct, ParamString) == 16 &&
              offsetof(tParamStruct, ParamStringOrig) == 24 &&
              offsetof(tParamStruct, Result) == 32 && sizeof(tParamStruct) == 32 + kResultSize);
#endif

}  // namespace kestrix::plugins

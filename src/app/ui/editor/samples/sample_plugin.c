/* A plug-in in C: two script functions, tools.hello and tools.length.
 * Build it as a DLL named tools.dll and put it in the folder "Plugins" of the program.
 * A script then calls it like a built-in function:   set $a tools.hello (world) */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#define EXPORT __declspec(dllexport)
#else
#define EXPORT __attribute__((visibility("default")))
#endif
#if defined(_WIN32) && !defined(_WIN64)
#define CALL __stdcall
#else
#define CALL
#endif

#pragma pack(push, 1)
typedef struct {
  uint32_t FunctionCount; /* the program counts it down while it registers the names */
  char** FunctionNames;
} tInitStruct;

typedef struct {
  uint8_t UseText; /* non-zero: the result is Text, at most Length characters */
  uint32_t Length;
  const char* Text;
} tResultText;

typedef struct {
  uint32_t WindowHandle; /* the calling script's work window */
  uint32_t WindowPID;
  tResultText* Reserved;
  const char* ParamString;     /* the arguments, variables substituted */
  const char* ParamStringOrig; /* the arguments as written */
  char Result[1048577];        /* zero-filled before each call */
} tParamStruct;
#pragma pack(pop)

static tInitStruct init;

/* Versions from 2.18 on pass the structures above. */
EXPORT tInitStruct* CALL InitPlugin(uint32_t app, uint32_t scr, const double* version) {
  (void)app;
  (void)scr;
  init.FunctionCount = 0;
  if (*version < 2.18) return &init;
  init.FunctionNames = malloc(2 * sizeof(char*));
  if (!init.FunctionNames) return &init;
  init.FunctionNames[0] = "Hello";
  init.FunctionNames[1] = "Length";
  init.FunctionCount = 2;
  return &init;
}

EXPORT void CALL DonePlugin(void) {
  free(init.FunctionNames);
  init.FunctionNames = NULL;
}

EXPORT void CALL Hello(tParamStruct* param) {
  snprintf(param->Result, sizeof param->Result, "Hello, %s!", param->ParamString);
}

EXPORT void CALL Length(tParamStruct* param) {
  snprintf(param->Result, sizeof param->Result, "%u", (unsigned)strlen(param->ParamString));
}

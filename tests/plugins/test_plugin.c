/* A plug-in for the tests, built as a shared object on Linux and as a DLL for Windows.
 * Its functions show what the program hands them; InitPlugin and DonePlugin append a
 * line to the file named by KESTRIX_TEST_PLUGIN_LOG, so that a test counts them across
 * loads (a reload maps the library afresh, resetting its variables).
 * Variants: TEST_PLUGIN_EMPTY declares no function, TEST_PLUGIN_NO_INIT exports no
 * InitPlugin, TEST_PLUGIN_UNDERSCORE exports only "_InitPlugin" and "_DonePlugin",
 * TEST_PLUGIN_NO_ANSWER returns no structure from InitPlugin. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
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
  uint32_t count;
  char** names;
} InitAnswer;
typedef struct {
  uint8_t use_text;
  uint32_t length;
  const char* text;
} ResultText;
typedef struct {
  uint32_t window;
  uint32_t pid;
  ResultText* result_text;
  const char* params;
  const char* params_orig;
  char result[1048577];
} Params;
#pragma pack(pop)

static void append_log(const char* line) {
  char path[1024];
#ifdef _WIN32
  DWORD length = GetEnvironmentVariableA("KESTRIX_TEST_PLUGIN_LOG", path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
#else
  const char* name = getenv("KESTRIX_TEST_PLUGIN_LOG");
  if (!name || strlen(name) >= sizeof path) return;
  strcpy(path, name);
#endif
  FILE* file = fopen(path, "a");
  if (!file) return;
  fputs(line, file);
  fputc('\n', file);
  fclose(file);
}

static InitAnswer answer;

#ifdef TEST_PLUGIN_UNDERSCORE
#define INIT_NAME _InitPlugin
#define DONE_NAME _DonePlugin
#else
#define INIT_NAME InitPlugin
#define DONE_NAME DonePlugin
#endif

#ifndef TEST_PLUGIN_NO_INIT
static char* names[] = {"Hello", "Echo", "Table", "Window", "Missing", "Slow"};

EXPORT InitAnswer* CALL INIT_NAME(uint32_t app, uint32_t scr, const double* version) {
  char line[128];
  snprintf(line, sizeof line, "init %.2f %u %u", *version, (unsigned)app, (unsigned)scr);
  append_log(line);
#ifdef TEST_PLUGIN_EMPTY
  answer.count = 0;
#else
  answer.count = sizeof names / sizeof names[0];
#endif
  answer.names = names;
#ifdef TEST_PLUGIN_NO_ANSWER
  return NULL;
#else
  return &answer;
#endif
}
#endif

EXPORT void CALL DONE_NAME(void) {
  char line[64];
  /* The program counts the declared number down to 0 while it registers the names. */
  snprintf(line, sizeof line, "done %u", (unsigned)answer.count);
  append_log(line);
}

/* "hello[" ParamString "|" ParamStringOrig's length "]": the length, because the text
 * as written would be evaluated again where the result is inserted. */
EXPORT void CALL Hello(Params* p) {
  snprintf(p->result, sizeof p->result, "hello[%s|%u]", p->params,
           (unsigned)strlen(p->params_orig));
}

/* The text "abcdef" through UseText, cut to the length given as the parameter. */
EXPORT void CALL Echo(Params* p) {
  static const char text[] = "abcdef";
  p->result_text->use_text = 1;
  p->result_text->length = (uint32_t)strtoul(p->params, NULL, 10);
  p->result_text->text = text;
  strcpy(p->result, "not this");
}

/* Two rows of two cells, as set spreads them over an array. */
EXPORT void CALL Table(Params* p) {
  strcpy(p->result, "a\tb\r\nc\td");
}

EXPORT void CALL Window(Params* p) {
  snprintf(p->result, sizeof p->result, "%u %u", (unsigned)p->window, (unsigned)p->pid);
}

/* Copies the parameters one character at a time with work in between, so that two calls
 * sharing the parameter block at once would mix their texts. The result must be empty
 * when the call starts. */
EXPORT void CALL Slow(Params* p) {
  volatile unsigned spin = 0;
  size_t i = 0;
  if (p->result[0] != 0 || p->result_text->use_text != 0) {
    strcpy(p->result, "dirty");
    return;
  }
  for (; p->params[i] != 0 && i + 1 < sizeof p->result; ++i) {
    for (unsigned k = 0; k < 20000; ++k) spin += k;
    p->result[i] = p->params[i];
  }
}

// The font configuration library keeps a cache for the life of the process, which the
// leak checker reports at exit; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

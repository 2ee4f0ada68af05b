// A line that a test program prints when a sanitizer ends it (a crash, an overflow, a stack overflow):
// what it was running at the time, such as the input file or the statement and the run's seed, so
// that the failure can be repeated. Without sanitizers the note is kept but never printed.
#pragma once
#include <cstdio>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define QN_CRASH_NOTE_PRINTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define QN_CRASH_NOTE_PRINTED 1
#endif
#endif

inline std::string& CrashNote() {
  static std::string note;
  return note;
}

// Installs the printer once; SetCrashNote then replaces the text it prints.
inline void InstallCrashNote() {
#ifdef QN_CRASH_NOTE_PRINTED
  __sanitizer_set_death_callback([] { std::fprintf(stderr, "\n=== while running: %s\n", CrashNote().c_str()); });
#endif
}

inline void SetCrashNote(std::string text) { CrashNote() = std::move(text); }

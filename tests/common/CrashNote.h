// A line that a test program prints when a sanitizer ends it (a crash, an overflow, a stack overflow):
// what it was running at the time, such as the input file or the statement and the run's seed, so
// that the failure can be repeated. Without sanitizers the note is kept but never printed.
#pragma once
#include <cstddef>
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

// The note lives in a plain array, never destroyed: the leak checker's report, and so the printer,
// comes after the program's static objects are gone. A longer text is cut at the array's end.
inline constexpr std::size_t kCrashNoteSize = 4096;

inline char* CrashNote() {
  static char note[kCrashNoteSize];
  return note;
}

// Installs the printer once; SetCrashNote then replaces the text it prints.
inline void InstallCrashNote() {
#ifdef QN_CRASH_NOTE_PRINTED
  __sanitizer_set_death_callback([] { std::fprintf(stderr, "\n=== while running: %s\n", CrashNote()); });
#endif
}

inline void SetCrashNote(const std::string& text) { std::snprintf(CrashNote(), kCrashNoteSize, "%s", text.c_str()); }

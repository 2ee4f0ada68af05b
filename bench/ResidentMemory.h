// The process's resident memory and its high-water mark, read from /proc/self/status, for the pairs
// that compare the peak memory of a whole run (each side in a child process of its own). Linux only.
#pragma once
#include <cstdio>
#include <cstring>

namespace bench {

// A "Vm...:  <n> kB" line of /proc/self/status in megabytes (10^6 bytes); -1 when it cannot be read.
inline double StatusMegabytes(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  double kilobytes = -1;
  const std::size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
      std::sscanf(line + length + 1, "%lf", &kilobytes);
      break;
    }
  std::fclose(status);
  return kilobytes < 0 ? -1 : kilobytes * 1024 / 1e6;
}

inline double ResidentMegabytes() { return StatusMegabytes("VmRSS"); }
inline double PeakResidentMegabytes() { return StatusMegabytes("VmHWM"); }

// Sets the high-water mark back to what is resident now, so that the next peak is the next step's.
inline bool ResetPeakResident() {
  std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
  if (refs == nullptr) return false;
  const bool done = std::fputs("5", refs) >= 0;
  return std::fclose(refs) == 0 && done;
}

}  // namespace bench

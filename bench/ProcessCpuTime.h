// The CPU time of every thread of this process, user and system, in seconds: what work spread over
// worker threads costs, which the calling thread's own CPU time leaves out.
#pragma once
#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

namespace bench {

inline double ProcessCpuSeconds() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  const auto value = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  return (value(kernel) + value(user)) * 1e-7;  // 100 ns units
#else
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#endif
}

}  // namespace bench

/*
 * Builds the hold's event name and, when the environment names a hold, waits on that event before
 * the work goes on.
 */
#include "app/WorkHold.h"

std::wstring WorkHoldEventName(const std::wstring& holdName, const char* work, TWorkHoldPoint point) {
  std::wstring name = holdName + L"-";
  for (const char* c = work; *c != '\0'; ++c) name += static_cast<wchar_t>(*c);
  name += point == TWorkHoldPoint::Begin ? L"-begin" : L"-end";
  return name;
}

void WaitWhileWorkHeld(const char* work, TWorkHoldPoint point) noexcept {
  wchar_t holdName[128] = {};
  const DWORD length = GetEnvironmentVariableW(L"QN_HOLD_WORK", holdName, 128);
  // Zero means the variable is unset; 128 or more means the name did not fit the buffer, so
  // nothing is held.
  if (length == 0 || length >= 128) return;
  try {
    const HANDLE hold = OpenEventW(SYNCHRONIZE, FALSE, WorkHoldEventName(holdName, work, point).c_str());
    if (hold == nullptr) return;
    WaitForSingleObject(hold, kLongestWorkHoldMs);
    CloseHandle(hold);
  } catch (...) {
    // No memory for the name: nothing is held.
  }
}

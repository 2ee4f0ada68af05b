// Holds of the diary's work on its threads (app/WorkHold.h), for the programs started and the saves
// run in this process while a WorkHolds lives: Hold makes the event that stops the work at that point,
// Release lets it go on; the end releases every hold.
#pragma once
#include <windows.h>

#include <map>
#include <string>

#include "app/WorkHold.h"

namespace apptest {

class WorkHolds {
 public:
  WorkHolds() {
    static int made = 0;
    name_ = L"qn-hold-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++made);
    SetEnvironmentVariableW(L"QN_HOLD_WORK", name_.c_str());
  }
  ~WorkHolds() {
    for (const auto& [name, event] : events_) {
      SetEvent(event);
      CloseHandle(event);
    }
    SetEnvironmentVariableW(L"QN_HOLD_WORK", nullptr);
  }
  WorkHolds(const WorkHolds&) = delete;
  WorkHolds& operator=(const WorkHolds&) = delete;

  void Hold(const char* work, TWorkHoldPoint point) {
    const std::wstring name = WorkHoldEventName(name_, work, point);
    if (events_.count(name) == 0) events_.emplace(name, CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
  }
  void Release(const char* work, TWorkHoldPoint point) {
    const auto found = events_.find(WorkHoldEventName(name_, work, point));
    if (found != events_.end()) SetEvent(found->second);
  }

 private:
  std::wstring name_;
  std::map<std::wstring, HANDLE> events_;
};

}  // namespace apptest

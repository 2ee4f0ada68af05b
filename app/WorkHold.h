// A test's hold on the diary's work on a thread of its own (the start's read of the data file, a save's
// write of it), so that a test outside the program can look at the window while the work is sure to
// run, however fast or slow the machine. With QN_HOLD_WORK set in the program's environment to a name,
// the work stops at each of its points for which a named event "<name>-<work>-<point>" exists
// ("<name>-save-begin", "<name>-load-end", ...), until the event is set; the test makes the events it
// needs before the work gets there and sets them to let it go on. Without the variable or the event
// nothing waits, and a hold never lasts beyond kLongestWorkHoldMs.
#pragma once
#include <windows.h>

#include <string>

inline constexpr DWORD kLongestWorkHoldMs = 10 * 60 * 1000;

// Where a work can be held: before it does anything, and once it is done but before it says so.
enum class TWorkHoldPoint { Begin, End };

// Waits while the hold of `work` ("load", "save") at `point` is on; see the top.
void WaitWhileWorkHeld(const char* work, TWorkHoldPoint point) noexcept;

// The event's name for a hold name, a work and a point (the test side makes it with this name).
std::wstring WorkHoldEventName(const std::wstring& holdName, const char* work, TWorkHoldPoint point);

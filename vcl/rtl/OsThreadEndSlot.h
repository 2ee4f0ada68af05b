// Part of the OS seam (OsSeam.h): a slot per thread whose last value is handed to a clean-up function
// when the thread ends, for thread-end clean-up of state that must outlive emulated thread_local storage.
// Both sides are keys of the threads library (pthread_key_create; winpthreads on Win32), because
// mingw-w64's emulated thread_local blocks are freed by that library's own key destructors, and
// clean-ups registered elsewhere (FlsAlloc) would run in an order relative to them that nothing fixes.
// A slot is never freed.
#pragma once
#include "vcl/rtl/SysTypes.h"

namespace os {

using ThreadEndSlot = Cardinal;
using ThreadEndCleanUp = void (*)(void*);
bool ThreadEndSlotCreate(ThreadEndSlot& slot, ThreadEndCleanUp cleanUp);  // false when no slot is left
void* ThreadEndSlotGet(ThreadEndSlot slot) noexcept;                        // nullptr until set
bool ThreadEndSlotSet(ThreadEndSlot slot, void* value) noexcept;            // false when refused

}  // namespace os

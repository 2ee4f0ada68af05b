// The message of the exception a call raises, for tests of error texts.
#pragma once
#include <gtest/gtest.h>

#include "vcl/rtl/SysTypes.h"

// The message of the E that f() raises; a test failure, and "(nothing raised)", when it raises none.
// Exceptions of other classes pass to the caller.
template <class E, class F>
AnsiString MessageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  ADD_FAILURE() << "nothing raised";
  return "(nothing raised)";
}

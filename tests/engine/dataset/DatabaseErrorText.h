// The message of the database error an action raises, for the component tests that pin those texts.
#pragma once
#include <string>

#include "vcl/rtl/Exceptions.h"

// The message of the EDatabaseError that f raises; "<no error>" when it raises none.
template <class F>
std::string DatabaseErrorText(F f) {
  try {
    f();
  } catch (const EDatabaseError& e) {
    return e.Message();
  }
  return "<no error>";
}

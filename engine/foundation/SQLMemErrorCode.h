// The type of the engine's native error codes (their names are in SQLMemErrorCodes.h). A code is
// made only explicitly, so a raise site that passes a bare number, or a number that is not a code,
// does not compile. The number itself is what users see in messages and what
// ESQLMemException::NativeError() reports, and it compares with the code it came from as numbers do.
#pragma once
#include <compare>
#include <iosfwd>

#include "vcl/rtl/SysTypes.h"

class TSQLMemErrorCode {
 public:
  constexpr explicit TSQLMemErrorCode(Integer value) noexcept : value_(value) {}

  constexpr Integer Value() const noexcept { return value_; }

  friend constexpr bool operator==(TSQLMemErrorCode, TSQLMemErrorCode) noexcept = default;
  friend constexpr auto operator<=>(TSQLMemErrorCode, TSQLMemErrorCode) noexcept = default;
  friend constexpr bool operator==(TSQLMemErrorCode code, Integer nativeError) noexcept {
    return code.value_ == nativeError;
  }
  friend constexpr auto operator<=>(TSQLMemErrorCode code, Integer nativeError) noexcept {
    return code.value_ <=> nativeError;
  }

 private:
  Integer value_;
};

// Writes the number, as test failures and logs show it.
std::ostream& operator<<(std::ostream& stream, TSQLMemErrorCode code);

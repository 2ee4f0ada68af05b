/*
 * Builds ESQLMemException messages and raises them: the constructor appends the native code,
 * CreateFromFormat falls back to the raw format when formatting fails, and both SQLMemError
 * overloads throw the result.
 */
#include "engine/foundation/SQLMemExcept.h"

ESQLMemException::ESQLMemException(TSQLMemErrorCode nativeError, const AnsiString& message)
    : Exception(message + " - Native error: " + Format("%.5d", {nativeError.Value()})), nativeError_(nativeError) {}

ESQLMemException ESQLMemException::CreateFromFormat(TSQLMemErrorCode nativeError, std::string_view format,
                                                    TVarRecs args) {
  AnsiString message;
  try {
    message = Format(format, args);
  } catch (const EConvertError&) {
    message = AnsiString(format) + " Arguments are invalid!";
  }
  return ESQLMemException(nativeError, message);
}

void SQLMemError(TSQLMemErrorCode nativeError, const AnsiString& message) {
  throw ESQLMemException(nativeError, message);
}

void SQLMemError(TSQLMemErrorCode nativeError, std::string_view format, std::initializer_list<TVarRec> args) {
  throw ESQLMemException::CreateFromFormat(nativeError, format, args);
}

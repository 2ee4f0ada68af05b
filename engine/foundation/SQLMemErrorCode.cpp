/*
 * Streams a code as its plain number, taken through Value().
 */
#include "engine/foundation/SQLMemErrorCode.h"

#include <ostream>

std::ostream& operator<<(std::ostream& stream, TSQLMemErrorCode code) { return stream << code.Value(); }

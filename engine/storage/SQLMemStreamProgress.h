// How far the load or save of a table stream has got, for whoever shows it (a status bar during a large
// diary's start or close).
#pragma once
#include <functional>

// The fraction of the work done (0..1), called on the thread that runs the load or save, with fractions
// that only grow, a thousand times at most. A load's fraction is the share of the table stream's body
// read (decoding included: a zlib body, in pieces or in one stream, is decoded as it is read; a bzip2 or
// PPM body, read whole and decoded whole, fills 30% with its read and 50% decoded, its records the rest), a
// save's the share of the records written; a finished load reports 1.
using TSQLMemStreamProgress = std::function<void(double fraction)>;

// How far the load or save of a table stream has got, for whoever shows it (a status bar during a large
// diary's start or close).
#pragma once
#include <functional>

// The fraction of the work done (0..1), called on the thread that runs the load or save, with fractions
// that only grow, a thousand times at most. A load's fraction is the share of the table stream's body
// read (decoding included, for a body decoded as it is read; a body that is read whole and then decoded
// whole fills the first 30% with its read, reaches 50% once decoded, and its records make the rest), a
// save's the share of the records written; a finished load reports 1.
using TSQLMemStreamProgress = std::function<void(double fraction)>;

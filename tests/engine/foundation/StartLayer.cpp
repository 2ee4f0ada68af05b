// The foundation's tests start the foundation alone.
#include "tests/engine/foundation/EngineTestSupport.h"
#include "tests/engine/foundation/FoundationStartup.h"

void StartEngineForTests() { StartFoundationUnitsForTests(); }

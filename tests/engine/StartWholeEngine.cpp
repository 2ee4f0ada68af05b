// The tests of the SQL layer and the dataset components run the engine's whole start-up.
#include "engine/SQLMemStartup.h"
#include "tests/engine/foundation/EngineTestSupport.h"

void StartEngineForTests() { InitializeEngineFoundation(); }

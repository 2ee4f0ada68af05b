// Storage's tests start the foundation and storage: the database list with "MEMORY" and "TEMP", and
// the row conditions that stand in for the SQL layer's (TextLocateCondition.h).
#include <memory>

#include "engine/storage/SQLMemDatabaseData.h"
#include "engine/storage/SQLMemRowCondition.h"
#include "tests/engine/foundation/EngineTestSupport.h"
#include "tests/engine/foundation/FoundationStartup.h"
#include "tests/engine/storage/TextLocateCondition.h"

void StartEngineForTests() {
  StartFoundationUnitsForTests();
  static const bool started = [] {
    StartDatabaseListUnit();
    SetRowConditionFactory([]() -> std::unique_ptr<TSQLMemRowCondition> { return std::make_unique<TextLocateCondition>(); });
    return true;
  }();
  (void)started;
}

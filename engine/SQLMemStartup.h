// The engine's ordered start-up and shutdown: the memory manager exists before any other engine
// object, and every layer's units start in the order below and stop in the reverse order. The table of
// steps stands at the top of the engine, above the layers whose units it starts, so that no layer
// reaches up to name a higher one's start-up.
#pragma once

// The engine's units start in this order and stop in the reverse order.
enum class TEngineStartupStage : int {
  Constants = 1,      // EngineWipeMemory and the design-state flag cleared
  MemoryManager = 2,  // the process memory manager created; TempPagesInMemory computed
  StringFormats = 3,
  Types = 4,
  Streams = 5,        // EngineTempFolder fixed
  DateFormats = 6,
  Locks = 7,
  ConditionServices = 8,  // the SQL layer's factory of row conditions registered
  Databases = 9,          // "MEMORY" and "TEMP" in the database list
  DataSetComponents = 10,  // the dataset list, the session list and the default session "Default"
  SQLStatements = 11,      // the statement kinds of the SQL processor registered
};

// Runs every start-up step in order. Idempotent: a second call while started does nothing; after
// FinalizeEngineFoundation it starts again from scratch. Raises what a step raises (ERangeError when
// the page budget does not fit 32 bits); the steps that already ran stay done, and the next call
// resumes with the failed step.
void InitializeEngineFoundation();
// Runs the shutdown steps of the started units in reverse order. Idempotent, never raises.
void FinalizeEngineFoundation() noexcept;
bool EngineFoundationInitialized() noexcept;

// How a later unit wires in its start-up work: it declares its two steps in its own header, e.g.
//     void StartStringFormatUnit();           // may raise
//     void StopStringFormatUnit() noexcept;   // may be omitted (nullptr) when there is nothing to undo
// and adds the row {TEngineStartupStage::StringFormats, &StartStringFormatUnit, &StopStringFormatUnit}
// to the step table in SQLMemStartup.cpp, after the rows of earlier stages (a compile-time check
// keeps the rows in stage order). Rows start top to bottom and stop bottom to top; no static
// initialisation is involved. Tests that need the engine call InitializeEngineFoundation() in their
// set-up (it is idempotent).

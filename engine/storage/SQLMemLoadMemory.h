// Where a load decodes a body saved in pieces. A process that has held about as much engine memory as
// the body and given it back (a table deleted before its file is loaded again, a second diary, a load
// in place of a table loaded before) keeps that memory in its heap: when it has held at least half the
// body's worth beyond what it holds now, the pieces decode into rooms
// of their own taken from it, and the table keeps its values there. A process that never held that much
// (the diary's start) decodes them into one fresh block, whose pages fault in fewer, larger steps.
#pragma once
#include "vcl/rtl/SysTypes.h"

enum class TSQLMemLoadMemory {
  Auto,      // by what the engine memory manager has held and given back
  OneBlock,  // always one fresh block
  Rooms      // always rooms of their own
};

// Whether a load of a body of plainSize bytes decodes its pieces into one block, by the load's own
// choice (tests and the fuzz target fix it; everyone else leaves it Auto).
bool LoadDecodesIntoOneBlock(Int64 plainSize, TSQLMemLoadMemory choice);

/*
 * Keeps the adapters session in a file-level session holder and hands out its current state.
 */
#include "skin/adapters/skAdaptersSession.h"

#include "skin/manager/sSkinSession.h"

namespace {

TsSessionOf<TskAdaptersSession> gSession;

}  // namespace

TskAdaptersSession& AdaptersSession() { return gSession.State(); }

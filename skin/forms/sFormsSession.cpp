/*
 * Keeps the process's forms session inside the skin's session state.
 */
#include "skin/forms/sFormsSession.h"

#include "skin/manager/sSkinSession.h"

namespace {

TsSessionOf<TsFormsSession> gSession;

}  // namespace

TsFormsSession& FormsSession() { return gSession.State(); }

#include "skin/manager/sSkinSession.h"

#include <algorithm>

namespace {

// Every part made so far, in the order of their making. Made on first use, before the first part's
// construction ends, so that it outlives every part.
std::vector<TsSessionPart*>& Parts() {
  static std::vector<TsSessionPart*> parts;
  return parts;
}

TsSessionOf<TsSkinSession> gSession;

}  // namespace

TsSessionPart::TsSessionPart() { Parts().push_back(this); }

TsSessionPart::~TsSessionPart() {
  std::vector<TsSessionPart*>& parts = Parts();
  parts.erase(std::remove(parts.begin(), parts.end(), this), parts.end());
}

// A part made while a scope runs is not in that scope's list: it started with its default state and keeps
// what it holds when the scope ends.
TsFreshSkinSession::TsFreshSkinSession() : parts_(Parts()) {
  for (TsSessionPart* part : parts_) part->StartFresh();
}

TsFreshSkinSession::~TsFreshSkinSession() {
  for (auto part = parts_.rbegin(); part != parts_.rend(); ++part) (*part)->GiveBack();
}

TsSkinSession& SkinSession() { return gSession.State(); }

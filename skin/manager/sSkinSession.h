// The skin's process-wide state, each mark kept by the floor that owns it. TsSkinSession, below, holds
// what several floors read (a skin being loaded or removed, a show or hide animation under way, the
// animated skin change); the forms' marks are in their own session (forms/sFormsSession.h), the window
// adapters' in theirs (adapters/skAdaptersSession.h), and a mark that one unit uses lives in that unit.
// Every such piece of state is a TsSessionOf, which registers itself when the program starts, so that one
// TsFreshSkinSession puts fresh state in place on every floor for its scope (how test fixtures start from
// a clean state) without this floor naming the floors above it.
#pragma once
#include <utility>
#include <vector>
#include "vcl/rtl/FlagHold.h"

// A piece of process-wide skin state that a fresh session resets. Made once per program (a static
// object), it registers itself for the fresh-session scopes and stays at one address for the program's
// life: references to its state stay valid across scopes.
class TsSessionPart {
 public:
  TsSessionPart(const TsSessionPart&) = delete;
  TsSessionPart& operator=(const TsSessionPart&) = delete;

 protected:
  TsSessionPart();
  virtual ~TsSessionPart();

 private:
  friend class TsFreshSkinSession;
  // Keeps the current state and puts the default one in its place.
  virtual void StartFresh() = 0;
  // Puts back the state kept by the matching StartFresh (scopes end in reverse order of their starts).
  virtual void GiveBack() = 0;
};

template <class TState>
class TsSessionOf final : public TsSessionPart {
 public:
  TState& State() { return state_; }

 private:
  void StartFresh() override { kept_.push_back(std::exchange(state_, TState{})); }
  void GiveBack() override {
    state_ = std::move(kept_.back());
    kept_.pop_back();
  }

  TState state_{};
  std::vector<TState> kept_;  // the states of the scopes around the current one, innermost last
};

// Puts fresh state in place of every registered part's for its scope and gives the previous state back at
// its end. Scopes nest in reverse order of their starts.
class [[nodiscard]] TsFreshSkinSession {
 public:
  TsFreshSkinSession();
  ~TsFreshSkinSession();
  TsFreshSkinSession(const TsFreshSkinSession&) = delete;
  TsFreshSkinSession& operator=(const TsFreshSkinSession&) = delete;

 private:
  std::vector<TsSessionPart*> parts_;  // the parts registered when the scope started
};

// The marks that several floors read.
class TsSkinSession {
 public:
  // Set while every window drops the skin: window adapters then unhook even when their control adapter
  // frees them all.
  bool SkinRemoving() const { return skinRemoving_; }
  TFlagHold HoldSkinRemoving() { return TFlagHold(skinRemoving_); }

  // Set while forms are captured for an animated skin change of the default manager; a second change
  // waits for it.
  bool SkinChangeAnimating() const { return skinChangeAnimating_; }
  void SetSkinChangeAnimating(bool on) { skinChangeAnimating_ = on; }

  // True while a form's show or hide animation runs: painters and adapters then leave the screen alone.
  bool InAnimationProcess() const { return inAnimationProcess_; }
  void SetInAnimationProcess(bool on) { inAnimationProcess_ = on; }

 private:
  bool skinRemoving_ = false;
  bool skinChangeAnimating_ = false;
  bool inAnimationProcess_ = false;
};

// The process's current session of the marks that several floors read.
TsSkinSession& SkinSession();

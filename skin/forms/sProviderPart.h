// A part of a form's provider that answers one interface for it (what the border window, a fading,
// the MDI child's buttons or the title's extras ask of the form). It lives as long as the provider
// that holds it, and is neither copied nor moved.
#pragma once

class TsSkinProvider;

template <class Interface>
class TskProviderPart : public Interface {
 public:
  explicit TskProviderPart(TsSkinProvider& provider) : provider_(provider) {}
  TskProviderPart(const TskProviderPart&) = delete;
  TskProviderPart& operator=(const TskProviderPart&) = delete;

 protected:
  TsSkinProvider& provider_;
};

#include "skin/forms/sProviderAdapters.h"

#include "vcl/rtl/Exceptions.h"

namespace {
IskProviderAdapters* gProviderAdapters = nullptr;
}  // namespace

IskProviderAdapters* SetProviderAdapters(IskProviderAdapters* adapters) noexcept {
  IskProviderAdapters* previous = gProviderAdapters;
  gProviderAdapters = adapters;
  return previous;
}

IskProviderAdapters& ProviderAdapters() {
  // A program that skips the registration would show its forms with bare controls: it stops here instead.
  if (gProviderAdapters == nullptr)
    throw EInvalidOperation("The window adapters are not registered (RegisterProviderAdapters)");
  return *gProviderAdapters;
}

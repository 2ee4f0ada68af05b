/*
 * Holds the two registered service pointers in function-local statics. The setters swap in a new
 * pointer and hand back the old one. The accessors throw an Exception naming the missing floor
 * when nothing is set. RegisteredSkinAdapterServices gives the raw pointer for callers that must
 * not throw.
 */
#include "skin/manager/sUpperFloors.h"

#include <utility>

#include "vcl/rtl/Exceptions.h"

namespace {

IskFormServices*& FormServices() {
  static IskFormServices* services = nullptr;
  return services;
}

IskAdapterServices*& AdapterServices() {
  static IskAdapterServices* services = nullptr;
  return services;
}

[[noreturn]] void RaiseUnregistered(const char* floor) {
  throw Exception(AnsiString("The skin's ") + floor + " are not registered: call RegisterSkinFloors at start-up");
}

}  // namespace

IskFormServices* SetSkinFormServices(IskFormServices* services) noexcept {
  // std::exchange returns the previous pointer, so a caller can put it back later.
  return std::exchange(FormServices(), services);
}

IskAdapterServices* SetSkinAdapterServices(IskAdapterServices* services) noexcept {
  return std::exchange(AdapterServices(), services);
}

IskFormServices& SkinFormServices() {
  if (FormServices() == nullptr) RaiseUnregistered("form services");
  return *FormServices();
}

IskAdapterServices& SkinAdapterServices() {
  if (AdapterServices() == nullptr) RaiseUnregistered("window adapter services");
  return *AdapterServices();
}

IskAdapterServices* RegisteredSkinAdapterServices() noexcept { return AdapterServices(); }

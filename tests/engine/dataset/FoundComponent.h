// The components a form definition made, looked up by name and class.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "vcl/rtl/Component.h"

// owner's component named name, as a T; throws (failing the test) when owner has no such T.
template <class T>
T* FoundComponent(const TComponent& owner, std::string_view name) {
  auto* component = dynamic_cast<T*>(owner.FindComponent(name));
  if (component == nullptr) throw std::runtime_error("no " + std::string(name) + " of the expected class");
  return component;
}

// Linked into every test program that makes skinned forms: the window adapters' floor is registered
// before the first test, as the diary registers it when its skin starts.
#include <gtest/gtest.h>

#include "skin/adapters/skProviderAdapters.h"

namespace {

class ProviderAdaptersEnvironment : public testing::Environment {
 public:
  void SetUp() override { RegisterProviderAdapters(); }
};

testing::Environment* const kProviderAdapters = testing::AddGlobalTestEnvironment(new ProviderAdaptersEnvironment);

}  // namespace

// Linked into every test program that makes skinned forms: the skin's floors are registered before the
// first test, as the diary registers them when its skin starts (a provider may reach the window adapters
// before any manager is made).
#include <gtest/gtest.h>

#include "skin/adapters/skSkinFloors.h"

namespace {

class SkinFloorsEnvironment : public testing::Environment {
 public:
  void SetUp() override { RegisterSkinFloors(); }
};

testing::Environment* const kSkinFloors = testing::AddGlobalTestEnvironment(new SkinFloorsEnvironment);

}  // namespace

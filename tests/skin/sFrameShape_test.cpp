#include "skin/forms/sFrameShape.h"

#include <gtest/gtest.h>

#include <memory>

#include "skin/SkinTestBitmaps.h"
#include "skin/adapters/skSkinFloors.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"

using namespace skintest;

namespace {

constexpr Cardinal kKey = 0x00FF00FFu, kFrame = 0xFF404040u;

// A manager with two one-image 6 x 6 border masks (borders of 2): the form's, with key-colour pixels
// in its top-left and bottom-right corners, and the title's, with a two-pixel key-colour run at the
// left of its top row; section 0 is the title section that names the title's mask.
class FrameShape : public testing::Test {
 protected:
  void SetUp() override {
    RegisterSkinFloors();
    manager_.reset(New<TsSkinManager>(nullptr));
    manager_->ma.push_back(Mask({{0, 0}, {5, 5}}));
    manager_->ma.push_back(Mask({{0, 0}, {1, 0}}));
    TsGeneralData title;
    title.ClassName = "FORMTITLE";
    title.BorderMask = kTitleMask;
    manager_->gd.push_back(title);
  }
  static TsMaskData Mask(std::initializer_list<TPoint> keys) {
    TsMaskData mask;
    mask.Image = std::shared_ptr<TBitmap>(Filled(6, 6, kFrame).release());
    for (const TPoint& p : keys) static_cast<Cardinal*>(mask.Image->ScanLine(p.Y))[p.X] = kKey;
    mask.R = TRect{0, 0, 6, 6};
    mask.ImageCount = 1;
    mask.WL = mask.WT = mask.WR = mask.WB = 2;
    return mask;
  }
  static constexpr Integer kFormMask = 0, kTitleMask = 1, kTitleSection = 0;
  std::unique_ptr<TsSkinManager> manager_;
};

// The region of a 40-pixel-wide window at (100, 50) leaves out the masks' key-colour corners, the
// bottom one wherever the window's height puts it, and keeps the pixels beside them.
TEST_F(FrameShape, TheRegionLeavesOutTheMasksKeyColourCorners) {
  struct Case {
    const char* name;
    Integer borderMask, titleSection, height;
    bool topLeft, titleRun, bottomRight;  // cut out: (0, 0), (1, 0), (39, height - 1)
  } cases[] = {
      {"form and title masks", kFormMask, kTitleSection, 30, true, true, true},
      {"a taller window", kFormMask, kTitleSection, 60, true, true, true},
      {"no title section", kFormMask, -1, 30, true, false, true},
      {"the title's mask only", -1, kTitleSection, 30, true, true, false},
      {"no masks", -1, -1, 30, false, false, false},
  };
  const Integer x = 100, y = 50, width = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TskFrameShape shape;
    shape.Update(*manager_, c.borderMask, c.titleSection, width, c.height);
    EXPECT_EQ(shape.Runs().empty(), !c.topLeft && !c.titleRun && !c.bottomRight);
    const HRGN region = shape.Region(x, y, width, c.height);
    auto inside = [region](Integer px, Integer py) { return PtInRegion(region, px, py) != FALSE; };
    EXPECT_EQ(inside(x, y), !c.topLeft);
    EXPECT_EQ(inside(x + 1, y), !c.titleRun);
    EXPECT_EQ(inside(x + width - 1, y + c.height - 1), !c.bottomRight);
    // Beside the corners, and the window's rectangle itself.
    EXPECT_TRUE(inside(x + 2, y));
    EXPECT_TRUE(inside(x, y + 1));
    EXPECT_TRUE(inside(x + width - 1, y + c.height - 2));
    EXPECT_TRUE(inside(x, y + c.height - 1));
    EXPECT_FALSE(inside(x + width, y + 1));
    EXPECT_FALSE(inside(x + 1, y + c.height));
    DeleteObject(region);
  }
}

// A new Update replaces the runs; Clear drops them.
TEST_F(FrameShape, UpdateReplacesTheRunsAndClearDropsThem) {
  TskFrameShape shape;
  shape.Update(*manager_, kFormMask, kTitleSection, 40, 30);
  const std::vector<TRect> first = shape.Runs();
  shape.Update(*manager_, kFormMask, kTitleSection, 40, 30);
  EXPECT_EQ(shape.Runs(), first);
  shape.Update(*manager_, kFormMask, -1, 40, 30);
  EXPECT_LT(shape.Runs().size(), first.size());
  shape.Clear();
  EXPECT_TRUE(shape.Runs().empty());
}

}  // namespace

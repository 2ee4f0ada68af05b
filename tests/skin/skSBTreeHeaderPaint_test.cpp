// The vendor tree's header painted from the skin through its owner-draw events: the adapter hooks the
// events by name where the tree has no handlers of its own, answers the element query, paints the
// items' backgrounds in the column's state and their text and sort glyph, and gives the events and the
// header's owner-draw option back when it goes. A test control publishes the events the way the
// vendor's tree does.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "AdapterFixture.h"
#include "vcl/gui/ScreenCanvas.h"
#include "VendorHeaderOptions.h"
#include "skin/adapters/skSBTreeViewWnd.h"
#include "vcl/gui/CustomControl.h"
#include "vcl/rtl/PropertyAccess.h"
#include "vcl/rtl/PropertyTable.h"

namespace treeheader {

using namespace skintest;

constexpr uint32_t kHeaderEdge = 0xFF404040u;
constexpr uint32_t kHeaderFace[3] = {0xFFB0D0F0u, 0xFFC8E8C8u, 0xFF4060A0u};

enum TColumnOption { coVisible = 0, coWrapCaption = 1 };
using TColumnOptions = TSet<TColumnOption, 2>;
const TIdents<TColumnOption> kColumnOptions = {{"coVisible", coVisible}, {"coWrapCaption", coWrapCaption}};

class TDrawnHeader : public TPersistent {
 public:
  THeaderOptions Options{hoVisible};
  Integer SortDirection = 0;  // 1 descending
  TFont& Font() { return font_; }

 private:
  TFont font_;
};

class TDrawnColumn : public TPersistent {
 public:
  AnsiString Text;
  TColumnOptions Options{coVisible};
};

class TOwnerDrawTree : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  TDrawnHeader& Header() { return header_; }
  TskHeaderPaintEvent OnAdvancedHeaderDraw;
  TskHeaderQueryElementsEvent OnHeaderDrawQueryElements;

 private:
  TDrawnHeader header_;
};

void Register() {
  static const bool once = [] {
    RegisterGuiClasses();
    RegisterStreamedClass<TDrawnHeader>("TDrawnHeader", [](TPropertyTableOf<TDrawnHeader>& p) {
      PublishSetField(p, "Options", &TDrawnHeader::Options, kHeaderOptions);
      p.IntegerProp("SortDirection", &TDrawnHeader::SortDirection);
      p.OrdGetter("SortDirection", [](TDrawnHeader& h) { return h.SortDirection; });
      p.ObjectProp("Font", &TDrawnHeader::Font);
    });
    RegisterStreamedClass<TDrawnColumn>("TDrawnColumn", [](TPropertyTableOf<TDrawnColumn>& p) {
      p.StringProp("Text", &TDrawnColumn::Text);
      p.StrGetter("Text", [](TDrawnColumn& c) { return c.Text; });
      PublishSetField(p, "Options", &TDrawnColumn::Options, kColumnOptions);
    });
    RegisterStreamedClass<TOwnerDrawTree, TCustomControl>("TOwnerDrawTree", [](TPropertyTableOf<TOwnerDrawTree>& p) {
      p.ObjectProp("Header", &TOwnerDrawTree::Header);
      p.EventProp("OnAdvancedHeaderDraw", &TOwnerDrawTree::OnAdvancedHeaderDraw);
      p.EventProp("OnHeaderDrawQueryElements", &TOwnerDrawTree::OnHeaderDrawQueryElements);
    });
    return true;
  }();
  (void)once;
}

// A memory DC of its own bitmap, white.
struct TTarget : guitest::TScreenCanvas {
  TTarget(int w, int h) : TScreenCanvas(w, h, WHITENESS), dc(DC()) {}
  // The box of the pixels that are not white inside the rect (empty when none).
  TRect Ink(const TRect& r) const {
    TRect box{r.Right, r.Bottom, r.Left, r.Top};
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (GetPixel(dc, x, y) != RGB(255, 255, 255))
          box = TRect{std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
    return box;
  }
  int InkInRow(int y, int x0, int x1) const {
    int count = 0;
    for (int x = x0; x < x1; ++x) count += GetPixel(dc, x, y) != RGB(255, 255, 255) ? 1 : 0;
    return count;
  }
  const HDC dc;
};

class TreeHeaderPaintTest : public AdapterFixture {
 protected:
  TSkinVariant Variant() const override {
    TSkinVariant variant;
    variant.AddMask("COLHEADER", "BORDERSMASK", BordersMask(3, 1, 5), 6, 6, EdgedFaces(kHeaderEdge, kHeaderFace));
    return variant;
  }
  void SetUp() override {
    AdapterFixture::SetUp();
    if (HasFatalFailure()) return;
    Register();
    tree_ = New<TOwnerDrawTree>(form_);
    tree_->SetBounds(20, 20, 240, 160);
    tree_->SetParent(form_);
  }
  TskVirtualTreeViewWnd* Adapt() {
    adapter_ = AdaptControl<TskVirtualTreeViewWnd>(tree_);
    return adapter_;
  }
  // The tree's painting of one item: the query, then the background, then the rest.
  void PaintItem(TskHeaderPaintInfo& info) {
    Integer elements = 0;
    ASSERT_TRUE(tree_->OnHeaderDrawQueryElements);
    ASSERT_TRUE(tree_->OnAdvancedHeaderDraw);
    tree_->OnHeaderDrawQueryElements(tree_, info, elements);
    tree_->OnAdvancedHeaderDraw(tree_, info, elements & hpeBackground);
    tree_->OnAdvancedHeaderDraw(tree_, info, elements & ~hpeBackground);
  }

  TOwnerDrawTree* tree_ = nullptr;
  TskVirtualTreeViewWnd* adapter_ = nullptr;
};

TEST_F(TreeHeaderPaintTest, TheAdapterTakesTheHeaderEventsAndGivesThemBack) {
  Adapt();
  EXPECT_TRUE(tree_->OnAdvancedHeaderDraw);
  EXPECT_TRUE(tree_->OnHeaderDrawQueryElements);
  EXPECT_TRUE(tree_->Header().Options.Contains(hoOwnerDraw));
  TskHeaderPaintInfo info;
  Integer elements = 0;
  tree_->OnHeaderDrawQueryElements(tree_, info, elements);
  EXPECT_EQ(elements, 0x1B) << "background, caption, sort glyph and text";

  for (TskMainWnd*& a : adapters_) FreeAdapter(a);
  EXPECT_FALSE(tree_->OnAdvancedHeaderDraw);
  EXPECT_FALSE(tree_->OnHeaderDrawQueryElements);
  EXPECT_EQ(tree_->Header().Options, THeaderOptions{hoVisible}) << "owner drawing back off";
}

// Handlers the application gave the tree stay; a tree that draws its header itself is left alone.
TEST_F(TreeHeaderPaintTest, TheTreesOwnHandlersAreKept) {
  const struct {
    const char* name;
    bool ownPainter, ownQuery;
  } cases[] = {{"own painter", true, false}, {"own query", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Integer ownCalls = 0;
    tree_->OnAdvancedHeaderDraw = c.ownPainter ? TskHeaderPaintEvent([&](TObject*, TskHeaderPaintInfo&, Integer) { ++ownCalls; })
                                               : TskHeaderPaintEvent();
    tree_->OnHeaderDrawQueryElements =
        c.ownQuery ? TskHeaderQueryElementsEvent([&](TObject*, TskHeaderPaintInfo&, Integer& e) { e = 0x10; ++ownCalls; })
                   : TskHeaderQueryElementsEvent();
    tree_->Header().Options = THeaderOptions{hoVisible};
    Adapt();
    TskHeaderPaintInfo info;
    Integer elements = 0;
    if (c.ownPainter) {
      EXPECT_FALSE(tree_->OnHeaderDrawQueryElements) << "nothing hooked";
      EXPECT_FALSE(tree_->Header().Options.Contains(hoOwnerDraw));
      tree_->OnAdvancedHeaderDraw(tree_, info, 0);
    } else {
      EXPECT_TRUE(tree_->Header().Options.Contains(hoOwnerDraw));
      tree_->OnHeaderDrawQueryElements(tree_, info, elements);
      EXPECT_EQ(elements, 0x10) << "the tree's own query";
    }
    EXPECT_EQ(ownCalls, 1);
    for (TskMainWnd*& a : adapters_) FreeAdapter(a);
    adapters_.clear();
    EXPECT_EQ(static_cast<bool>(tree_->OnAdvancedHeaderDraw), c.ownPainter);
    EXPECT_EQ(static_cast<bool>(tree_->OnHeaderDrawQueryElements), c.ownQuery);
  }
}

// Each item's background is the column header's section in the column's state; the area right of the
// last column takes the section's colour.
TEST_F(TreeHeaderPaintTest, ItemBackgroundsShowTheColumnsState) {
  Adapt();
  TTarget target(300, 24);
  TDrawnColumn column;
  const struct {
    bool hover, down;
    int state;
  } states[] = {{false, false, 0}, {true, false, 1}, {true, true, 2}};
  int left = 0;
  for (const auto& s : states) {
    SCOPED_TRACE(s.state);
    TskHeaderPaintInfo info;
    info.TargetDC = target.dc;
    info.PaintRectangle = TRect{left, 0, left + 80, 24};
    info.Column = &column;
    info.IsHoverIndex = s.hover;
    info.IsDownIndex = s.down;
    PaintItem(info);
    EXPECT_EQ(GetPixel(target.dc, left + 40, 2), Ref(kHeaderFace[s.state]));
    EXPECT_EQ(GetPixel(target.dc, left, 0), Ref(kHeaderEdge));
    EXPECT_EQ(GetPixel(target.dc, left + 79, 23), Ref(kHeaderEdge));
    left += 80;
  }
  TskHeaderPaintInfo rest;
  rest.TargetDC = target.dc;
  rest.PaintRectangle = TRect{240, 0, 300, 24};
  PaintItem(rest);
  EXPECT_EQ(GetPixel(target.dc, 270, 12), ColorToRGB(static_cast<TColor>(SectionData("COLHEADER").Props[0].Color)));
}

// The text goes on the face, a wrapped caption on more lines than the one-line caption; the sort glyph
// shows at its place only when the tree shows it, centred vertically and pointing as the header sorts.
TEST_F(TreeHeaderPaintTest, TheTextAndTheSortGlyphGoOverTheFace) {
  Adapt();
  TDrawnColumn column;
  // Only the foreground is painted: the target stays white, so that the ink is the text's and the glyph's.
  auto paint = [&](TTarget& target, bool sortGlyph, int glyphX = 40) {
    TskHeaderPaintInfo info;
    info.TargetDC = target.dc;
    info.PaintRectangle = TRect{10, 0, 60, 48};
    info.Column = &column;
    info.ShowSortGlyph = sortGlyph;
    info.SortGlyphPos = TPoint{glyphX, 0};
    tree_->OnAdvancedHeaderDraw(tree_, info, 0x1B & ~hpeBackground);
  };
  const TRect item{10, 0, 60, 48};
  column.Text = "Words wrap here";
  TTarget line(100, 48), wrapped(100, 48);
  paint(line, false);
  column.Options.Include(coWrapCaption);
  paint(wrapped, false);
  const TRect lineInk = line.Ink(item), wrappedInk = wrapped.Ink(item);
  ASSERT_FALSE(lineInk.IsEmpty());
  ASSERT_FALSE(wrappedInk.IsEmpty());
  EXPECT_GT(wrappedInk.Height(), lineInk.Height() * 3 / 2) << "more than one line";
  EXPECT_TRUE(line.Ink(TRect{0, 0, 10, 48}).IsEmpty() && line.Ink(TRect{60, 0, 100, 48}).IsEmpty()) << "inside the item";

  column.Text.clear();
  TTarget hidden(100, 48), up(100, 48), down(100, 48);
  paint(hidden, false);
  EXPECT_TRUE(hidden.Ink(item).IsEmpty()) << "no glyph unless shown";
  paint(up, true);
  TTarget moved(100, 48);
  paint(moved, true, 30);
  tree_->Header().SortDirection = 1;
  paint(down, true);
  const TRect upInk = up.Ink(item), downInk = down.Ink(item);
  ASSERT_FALSE(upInk.IsEmpty());
  ASSERT_FALSE(downInk.IsEmpty());
  EXPECT_GE(upInk.Left, 40) << "at the place the tree gives";
  EXPECT_EQ(moved.Ink(item).Left, upInk.Left - 10);
  EXPECT_LE(std::abs(upInk.Top + upInk.Bottom - 48), 2) << "centred vertically";
  EXPECT_LT(up.InkInRow(upInk.Top, 10, 60), up.InkInRow(upInk.Bottom - 1, 10, 60)) << "pointing up";
  EXPECT_GT(down.InkInRow(downInk.Top, 10, 60), down.InkInRow(downInk.Bottom - 1, 10, 60)) << "pointing down";
}

// While the tree scrolls, or once the skin is off, the tree's own drawing stands.
TEST_F(TreeHeaderPaintTest, NothingIsPaintedWhileScrollingOrUnskinned) {
  TskVirtualTreeViewWnd* adapter = Adapt();
  TDrawnColumn column;
  TTarget target(100, 24);
  TskHeaderPaintInfo info;
  info.TargetDC = target.dc;
  info.PaintRectangle = TRect{0, 0, 100, 24};
  info.Column = &column;
  adapter->Scrolling = true;
  tree_->OnAdvancedHeaderDraw(tree_, info, hpeBackground);
  EXPECT_TRUE(target.Ink(TRect{0, 0, 100, 24}).IsEmpty());
  adapter->Scrolling = false;
  const TskHeaderPaintEvent painter = tree_->OnAdvancedHeaderDraw;  // the skin going may take it out
  manager_->SetActive(false);
  painter(tree_, info, hpeBackground);
  EXPECT_TRUE(target.Ink(TRect{0, 0, 100, 24}).IsEmpty());
}

}  // namespace treeheader

// The edit family under a skin whose "EDIT" border mask has key-colour corners and whose column header
// has a distinct colour per state: frames of text boxes, list boxes, list views and tree views in and
// out of dialog mode, the list view's header, the tree's background, a disabled password box, an empty
// list box's top index, the component layer's memo and grid (the owner path), and grid and virtual-tree
// colours by published property name.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AdapterFixture.h"
#include "vcl/gui/ScreenCanvas.h"
#include "VendorHeaderOptions.h"
#include "skin/adapters/skSBEditWnd.h"
#include "skin/adapters/skSBGridWnd.h"
#include "skin/adapters/skSBListViewWnd.h"
#include "skin/adapters/skSBTreeViewWnd.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sPixelRoutines.h"
#include "skin/manager/skntSystem.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/CustomControl.h"
#include "vcl/gui/DBGrid.h"
#include "vcl/gui/DBMemo.h"
#include "vcl/gui/Edit.h"
#include "vcl/gui/GuiClasses.h"
#include "vcl/gui/ListBox.h"
#include "vcl/rtl/PropertyTable.h"

namespace {

using namespace skintest;

// The test skin's colours (0xAARRGGBB in the mask painters).
constexpr uint32_t kRingOuter = 0xFF203040u;
// The inner ring colour, one pixel in from the frame's outer edge, so the tests look for it in row
// 1 or column 1 of the window.
constexpr uint32_t kRingInner = 0xFF608090u;
// The header mask's edge colour; the tests expect it at the top-left pixel of every header item.
constexpr uint32_t kHeaderEdge = 0xFF404040u;
// One face colour per header state: index 0 is what an idle item shows, and index 2 is what the
// pressed column shows in the pressed test.
constexpr uint32_t kHeaderFace[3] = {0xFFB0D0F0u, 0xFFC8E8C8u, 0xFF4060A0u};
// The parent form's colour, which should show through the key-coloured corners of the edit frame.
constexpr TColor kFormColor = kAdapterFormColor;

// Sets the EDIT section's colour and adds a 6 x 6 border mask for EDIT and for COLHEADER; the
// tests compare window pixels against the colours these painters return.
TSkinVariant EditVariant() {
  TSkinVariant variant;
  variant.Set("EDIT", "COLOR", 0xD8ECF4)
      .AddMask("EDIT", "BORDERSMASK", BordersMask(2, 2, 1), 6, 6,
               [](int x, int y, int) {
                 // Pixels are classified in a fixed order. Corners come first, so (0,0) is the key
                 // pixel rather than ring. The outer edge comes next, so (1,0) is outer rather
                 // than inner. Then come the inner ring and the fill: (1,3) is inner and (2,3) is
                 // fill.
                 const bool cornerX = x == 0 || x == 5, cornerY = y == 0 || y == 5;
                 if (cornerX && cornerY) return kKeyPixel;
                 if (x == 0 || y == 0 || x == 5 || y == 5) return kRingOuter;
                 if (x == 1 || y == 1 || x == 4 || y == 4) return kRingInner;
                 return 0xFFF4ECD8u;
               })
      .AddMask("COLHEADER", "BORDERSMASK", BordersMask(3, 1, 5), 6, 6, EdgedFaces(kHeaderEdge, kHeaderFace));
  return variant;
}

// This fixture gives the edit-family tests the skin above and a few helpers to read section
// colours and to make windows with a client edge.
class EditFamilyTest : public AdapterFixture {
 protected:
  TSkinVariant Variant() const override { return EditVariant(); }
  // Every window gets WS_EX_CLIENTEDGE, so there is a frame for the adapter to replace. EXPECT
  // rather than ASSERT records a failed creation but still returns the null handle.
  HWND Child(const wchar_t* cls, DWORD style, int x = 20, int y = 20, int w = 160, int h = 100) {
    const HWND window = AdapterFixture::Child(cls, L"", style, x, y, w, h, WS_EX_CLIENTEDGE);
    EXPECT_NE(window, nullptr);
    return window;
  }
  // Reads the Color of the given state of a section and converts it with ColorToRGB, so it
  // compares directly with a pixel read from the screen.
  Cardinal Color(const char* section, int state = 0) const {
    return ColorToRGB(static_cast<TColor>(SectionData(section).Props[static_cast<size_t>(state)].Color));
  }
  // The manager's BorderColor as RGB; the dialog-mode frames are expected in this colour.
  Cardinal Border() const { return ColorToRGB(static_cast<TColor>(manager_->SkinData.BorderColor)); }
  // The tree on the form at (20, 20), 200 x 120, with the vendor tree's adapter.
  TskVirtualTreeViewWnd* AdaptVendorTree(TWinControl* tree) {
    tree->SetBounds(20, 20, 200, 120);
    tree->SetParent(form_);
    // This adapts the control object itself rather than a bare handle.
    return AdaptControl<TskVirtualTreeViewWnd>(tree);
  }
};

// Chooses which adapter class a case gets; list boxes and both kinds of text box share the edit
// adapter.
enum class Kind { Edit, ListView, TreeView };

TEST_F(EditFamilyTest, FramesShowTheMaskWithTheParentInItsCornersOrTheDialogFrame) {
  const struct {
    const char* name;
    const wchar_t* cls;
    DWORD style;
    Kind kind;
  } cases[] = {
      {"EDIT", L"EDIT", ES_AUTOHSCROLL, Kind::Edit},
      {"multi-line EDIT", L"EDIT", ES_MULTILINE | WS_VSCROLL, Kind::Edit},
      {"LISTBOX", L"LISTBOX", LBS_NOTIFY | WS_VSCROLL, Kind::Edit},
      {"SysListView32", WC_LISTVIEWW, LVS_REPORT, Kind::ListView},
      {"SysTreeView32", WC_TREEVIEWW, TVS_HASLINES, Kind::TreeView},
  };
  // If the dialog border were the same colour as the outer ring, the dialog and non-dialog checks
  // below could not tell the two frames apart.
  ASSERT_NE(Border(), Ref(kRingOuter));
  for (const bool dialog : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (dialog ? " in dialog mode" : ""));
      // Each case gets a new window, destroyed at the end of the pass, so no adapter from an
      // earlier pass is still attached.
      const HWND window = Child(c.cls, c.style);
      switch (c.kind) {
        case Kind::Edit: Adapt<TskEditWnd>(window, "", nullptr, dialog); break;
        case Kind::ListView: Adapt<TskListViewWnd>(window, "", nullptr, dialog); break;
        case Kind::TreeView: Adapt<TskTreeViewWnd>(window, "", nullptr, dialog); break;
      }
      RECT r{};
      GetWindowRect(window, &r);
      // The width and height of the whole window, frame included, because WindowPixel reads in
      // window coordinates.
      const int w = r.right - r.left, h = r.bottom - r.top;
      if (!dialog) {
        // The mask's corners are key pixels, so all four window corners should show the form
        // behind the control.
        for (POINT corner : {POINT{0, 0}, POINT{w - 1, 0}, POINT{0, h - 1}, POINT{w - 1, h - 1}})
          EXPECT_EQ(WindowPixel(window, corner.x, corner.y), ColorToRGB(kFormColor)) << corner.x << "," << corner.y;
        // The middle of the top row lies on the outer ring. Row 1 and column 1 lie on the inner
        // ring, which shows that the mask is drawn at its two-pixel depth.
        EXPECT_EQ(WindowPixel(window, w / 2, 0), Ref(kRingOuter));
        EXPECT_EQ(WindowPixel(window, w / 2, 1), Ref(kRingInner));
        EXPECT_EQ(WindowPixel(window, 1, h / 2), Ref(kRingInner));
      } else {
        // In dialog mode only the outermost row has the border colour; row 1 already shows
        // clWindow, so this frame is one pixel deep.
        EXPECT_EQ(WindowPixel(window, 0, 0), Border());
        EXPECT_EQ(WindowPixel(window, w / 2, 0), Border());
        EXPECT_EQ(WindowPixel(window, w / 2, 1), ColorToRGB(clWindow));
      }
      DestroyWindow(window);
    }
  }
}

TEST_F(EditFamilyTest, TreeBackgroundFollowsTheSectionAndReturnsAfterTheSkinGoes) {
  for (const bool dialog : {false, true}) {
    SCOPED_TRACE(dialog ? "dialog mode" : "outside dialog mode");
    const HWND tree = Child(WC_TREEVIEWW, TVS_HASLINES);
    TskTreeViewWnd* adapter = Adapt<TskTreeViewWnd>(tree, "", nullptr, dialog);
    // Outside dialog mode the tree should take the EDIT section's colour, and in dialog mode it
    // should keep clWindow.
    const Cardinal expected = dialog ? ColorToRGB(clWindow) : Color("EDIT");
    // If the section colour equalled clWindow, the two modes and the removal below would all look
    // the same.
    ASSERT_NE(Color("EDIT"), ColorToRGB(clWindow));
    // The colour the tree control itself reports, not only what was painted.
    EXPECT_EQ(static_cast<Cardinal>(SendMessageW(tree, TVM_GETBKCOLOR, 0, 0)), expected);
    EXPECT_EQ(ClientPixel(tree, 30, 30), expected) << "the erase paints the same colour";
    // The removal carries manager_, which is the adapter's own manager, so the skin is actually
    // removed; a later test shows that another manager's removal is ignored.
    SendMessageW(tree, SkinCommandMessage, SkinCommandWParam(scRemoveSkin), reinterpret_cast<LPARAM>(manager_));
    EXPECT_EQ(static_cast<Cardinal>(SendMessageW(tree, TVM_GETBKCOLOR, 0, 0)), ColorToRGB(clWindow));
    // After the removal, TreeColor still reports the colour that was chosen while skinned.
    EXPECT_EQ(adapter->TreeColor(), dialog ? clWindow : static_cast<TColor>(Color("EDIT")));
  }
}

// A report view of three columns, the second sorted downwards.
class ListViewHeaderTest : public EditFamilyTest {
 protected:
  void SetUp() override {
    EditFamilyTest::SetUp();
    // If the base fixture's set-up failed fatally, building the list on top of it would only add
    // more failures.
    if (HasFatalFailure()) return;
    // Three columns of 110 take 330 of the 420 pixels, which leaves part of the header to the
    // right of the last column for the test to check.
    list_ = Child(WC_LISTVIEWW, LVS_REPORT, 20, 20, 420, 200);
    const wchar_t* titles[] = {L"Dátum", L"Cím", L"Hely"};
    for (int i = 0; i < 3; ++i) {
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      column.fmt = LVCFMT_LEFT;
      column.cx = 110;
      column.pszText = const_cast<wchar_t*>(titles[i]);
      SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    // The report view's own header control, which the adapter is expected to take over.
    header_ = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    // Reads the item's current format first, so adding HDF_SORTDOWN keeps the left alignment set
    // when the column was inserted.
    SendMessageW(header_, HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    item.fmt |= HDF_SORTDOWN;
    SendMessageW(header_, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    // Adapted only after the columns and the sort flag are in place, so the first skinned paint
    // already sees them.
    adapter_ = Adapt<TskListViewWnd>(list_);
    // Forces a paint now, so the pixel reads in the tests see the skinned header.
    RedrawWindow(header_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  // Returns the item's rectangle in the header's client coordinates, as HDM_GETITEMRECT reports
  // it.
  TRect ItemRect(int index) const {
    RECT r{};
    SendMessageW(header_, HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return TRect{r.left, r.top, r.right, r.bottom};
  }
  // The box of the pixels of the item that differ from its face, between x0 and x1 (Right, Bottom
  // exclusive; empty when none).
  TRect InkBox(const TRect& item, int x0, int x1) const {
    // The face colour is sampled two pixels in from the item's left edge at half height, where the
    // tests expect no text or glyph.
    const HDC dc = GetDC(header_);
    const COLORREF face = GetPixel(dc, item.Left + 2, item.Top + item.Height() / 2);
    // The box starts inverted (Left at x1, Right at x0) so that it stays empty when no pixel
    // differs. Each hit widens it: hits at (50,5) and (53,9) give {50, 5, 54, 10}.
    TRect box{x1, item.Bottom, x0, item.Top};
    // The item's top and bottom rows are skipped, so its edge pixels do not count as ink.
    for (int y = item.Top + 1; y < item.Bottom - 1; ++y)
      for (int x = x0; x < x1; ++x)
        if (GetPixel(dc, x, y) != face)
          box = TRect{std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
    ReleaseDC(header_, dc);
    return box;
  }
  // The width of a title in the list's font.
  int TextWidth(const wchar_t* text) const {
    const HDC dc = GetDC(header_);
    // Measures with the list's font selected into the header's DC, then puts the old font back
    // before releasing the DC.
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    SelectObject(dc, old);
    ReleaseDC(header_, dc);
    return size.cx;
  }

  HWND list_ = nullptr;
  HWND header_ = nullptr;
  TskListViewWnd* adapter_ = nullptr;
};

TEST_F(ListViewHeaderTest, ItemsAndTheRestOfTheHeaderShowTheSectionAndTheSortGlyphFollowsTheText) {
  ASSERT_NE(header_, nullptr);
  EXPECT_EQ(adapter_->Header(), header_);
  RECT client{};
  GetClientRect(header_, &client);
  for (int i = 0; i < 3; ++i) {
    const TRect r = ItemRect(i);
    // Three pixels in from each item's right edge and two down is face, not edge, and it should
    // show the idle state.
    EXPECT_EQ(ClientPixel(header_, r.Right - 3, r.Top + 2), Ref(kHeaderFace[0])) << i;
    EXPECT_EQ(ClientPixel(header_, r.Left, r.Top), Ref(kHeaderEdge)) << i;
  }
  // Midway between the last item and the header's right end, where the header has no item but
  // should still be painted with the idle face.
  EXPECT_EQ(ClientPixel(header_, (ItemRect(2).Right + client.right) / 2, client.bottom / 2), Ref(kHeaderFace[0]))
      << "right of the last column";

  // The glyph: right of the sorted title only, six pixels after the text (which counts five more).
  const TRect sorted = ItemRect(1), plain = ItemRect(0);
  // Each title is taken to start four pixels into its item. The scan for the glyph starts after
  // the five extra pixels, so the title's own ink is not counted.
  const int sortedTextEnd = sorted.Left + 4 + TextWidth(L"Cím") + 5;
  const int plainTextEnd = plain.Left + 4 + TextWidth(L"Dátum") + 5;
  // Only the sorted column has ink after its text; the plain column is face colour from its text
  // to two pixels short of its right edge.
  EXPECT_FALSE(InkBox(sorted, sortedTextEnd, sorted.Right - 2).IsEmpty());
  EXPECT_TRUE(InkBox(plain, plainTextEnd, plain.Right - 2).IsEmpty());
  const TRect glyph = InkBox(sorted, sortedTextEnd, sorted.Right - 2);
  // The glyph's left edge must lie 1 to 4 pixels past the scan start, which keeps it close to the
  // text rather than at the item's right edge.
  EXPECT_GE(glyph.Left, sortedTextEnd + 1);
  EXPECT_LE(glyph.Left, sortedTextEnd + 4);
}

TEST_F(ListViewHeaderTest, APressedColumnShowsItsStateWithTheTextOnePixelLower) {
  const TRect item = ItemRect(0);
  const int textEnd = item.Left + 4 + TextWidth(L"Dátum") + 5;
  // The ink box of the title before any click, used as the reference for the pressed position.
  const TRect normal = InkBox(item, item.Left + 2, textEnd);
  ASSERT_FALSE(normal.IsEmpty());
  // A click 30 pixels in and 5 down lands inside column 0. It is sent directly, so no real mouse
  // input is needed.
  SendMessageW(header_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(item.Left + 30, item.Top + 5));
  UpdateWindow(header_);
  EXPECT_EQ(adapter_->PressedColumn(), 0);
  // The pressed column takes the third face, while column 1 keeps the idle face.
  EXPECT_EQ(ClientPixel(header_, item.Right - 3, item.Top + 2), Ref(kHeaderFace[2]));
  EXPECT_EQ(ClientPixel(header_, ItemRect(1).Right - 3, item.Top + 2), Ref(kHeaderFace[0])) << "the others stay";
  // The scan reaches one pixel further right, so the title still fits inside it after moving one
  // pixel.
  const TRect pressed = InkBox(item, item.Left + 2, textEnd + 1);
  // Pressed, the text moves one pixel right and one pixel down.
  EXPECT_EQ(pressed.Left, normal.Left + 1);
  EXPECT_EQ(pressed.Top, normal.Top + 1);
  SendMessageW(header_, WM_LBUTTONUP, 0, MAKELPARAM(item.Left + 30, item.Top + 5));
  // After the button is released, a full repaint should bring back the idle face and clear the
  // pressed column to -1.
  RedrawWindow(header_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(adapter_->PressedColumn(), -1);
  EXPECT_EQ(ClientPixel(header_, item.Right - 3, item.Top + 2), Ref(kHeaderFace[0]));
}

// In icon view the header's painting is the system's; the adapter lets the header go when detached.
TEST_F(ListViewHeaderTest, IconViewLeavesTheHeaderToTheSystemAndDetachGivesItBack) {
  const TRect item = ItemRect(0);
  // Paints the header into a memory bitmap by sending WM_PAINT with the DC in wParam. It reads
  // what the header's procedure draws, not what happens to be on the screen.
  auto paintedFace = [&] {
    const HDC screen = GetDC(header_);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, item.Right + 10, item.Bottom + 10);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(header_, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    const COLORREF c = GetPixel(dc, item.Right - 3, item.Top + 2);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(header_, screen);
    return c;
  };
  EXPECT_EQ(paintedFace(), Ref(kHeaderFace[0]));
  // In icon view the adapter reports style 0, and the header is no longer painted with the skin's
  // face.
  SendMessageW(list_, LVM_SETVIEW, LV_VIEW_ICON, 0);
  EXPECT_EQ(adapter_->ListViewStyle(), 0);
  EXPECT_NE(paintedFace(), Ref(kHeaderFace[0]));
  // Back in details view the skinned face returns, so the adapter has stayed attached through the
  // change of view.
  SendMessageW(list_, LVM_SETVIEW, LV_VIEW_DETAILS, 0);
  EXPECT_EQ(paintedFace(), Ref(kHeaderFace[0]));

  // The header's procedure while it is adapted, to compare with after the detach.
  const auto headerProc = GetWindowLongPtrW(header_, GWLP_WNDPROC);
  TskMainWnd* adapter = adapter_;
  // The adapter is taken out of the fixture's list before it is detached by hand below.
  adapters_.clear();
  DetachScrollWnd(list_, true, false, adapter);
  // After the detach the header runs a different procedure and no longer paints the skinned face.
  EXPECT_NE(GetWindowLongPtrW(header_, GWLP_WNDPROC), headerProc);
  EXPECT_NE(paintedFace(), Ref(kHeaderFace[0]));
}

// A subclass put over the header after the adapter: the adapter's header procedure stays under it when
// the adapter goes, and passes the header's messages on to the header's own procedure.
WNDPROC underForeignHeaderProc = nullptr;
// Forwards every message to whichever procedure was installed below it when the subclass went in.
LRESULT CALLBACK ForeignHeaderProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(underForeignHeaderProc, window, msg, wParam, lParam);
}

TEST_F(ListViewHeaderTest, DetachUnderASubclassAboveLeavesTheHeaderWorking) {
  // The subclass goes in above the adapter's header procedure; SetWindowLongPtrW returns that
  // procedure, which is saved for forwarding.
  underForeignHeaderProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(header_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForeignHeaderProc)));
  ASSERT_NE(underForeignHeaderProc, nullptr);
  TskMainWnd* adapter = adapter_;
  adapters_.clear();
  DetachScrollWnd(list_, true, false, adapter);
  // The foreign subclass is still on top after the detach, so the adapter did not pull it out of
  // the chain.
  EXPECT_EQ(GetWindowLongPtrW(header_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&ForeignHeaderProc));
  EXPECT_EQ(GetPropW(header_, L"SKSBHDR"), nullptr) << "the adapter is no longer found on the header";
  // Messages passed down through the chain still reach the header: it keeps its three items and
  // the 110-pixel width.
  EXPECT_EQ(SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(ItemRect(1).Width(), 110);
}

// The client area of a disabled box painted through its adapter, as pixels.
std::vector<Cardinal> DisabledClient(TWinControl* parent, TEdit* edit, const char* text, int top,
                                     std::vector<TskMainWnd*>& adapters, std::vector<std::unique_ptr<TsCommonData>>& data) {
  // Places the box, gives it text and disables it before any adapter is attached.
  edit->SetBounds(20, top, 140, 24);
  edit->SetParent(parent);
  edit->SetText(text);
  edit->SetEnabled(false);
  // The common data is held in the caller's vector, so it lives as long as the adapter made for it
  // on the next line.
  data.push_back(std::make_unique<TsCommonData>(edit));
  adapters.push_back(New<TskEditWnd>(edit->Handle(), true, "EDIT", nullptr, data.back().get()));
  // The repaint includes erase and frame, so the whole client area is drawn through the adapter
  // before it is read.
  RedrawWindow(edit->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  RECT client{};
  GetClientRect(edit->Handle(), &client);
  std::vector<Cardinal> pixels;
  // Pixels are stored row by row, so the pixel at (x, y) is at index y * width + x.
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) pixels.push_back(ClientPixel(edit->Handle(), x, y));
  return pixels;
}

TEST_F(EditFamilyTest, ADisabledPasswordBoxShowsItsStarsFromTheCache) {
  std::vector<std::unique_ptr<TsCommonData>> data;
  std::vector<TskMainWnd*> adapters;
  auto* password = New<TPasswordEdit>(form_);
  // The password box holds "abc"; the tests compare it with one plain box reading "***" and
  // another reading "abc".
  const std::vector<Cardinal> hidden = DisabledClient(form_, password, "abc", 20, adapters, data);
  const auto* adapter = dynamic_cast<TskEditWnd*>(adapters.back());
  ASSERT_NE(adapter, nullptr);
  // The password box is handled as a single-line edit.
  EXPECT_TRUE(adapter->SingleLineEdit);
  // The boxes sit at tops 20, 60 and 100. They are 24 pixels high, so none overlaps another.
  const std::vector<Cardinal> stars = DisabledClient(form_, New<TEdit>(form_), "***", 60, adapters, data);
  const std::vector<Cardinal> plain = DisabledClient(form_, New<TEdit>(form_), "abc", 100, adapters, data);
  // Identical pixels mean the disabled password box drew stars for its three characters, not its
  // real text.
  EXPECT_TRUE(hidden == stars);
  EXPECT_FALSE(hidden == plain);
  for (TskMainWnd*& a : adapters) FreeAdapter(a);
}

// A disabled box that reads from the right shows its text at its right edge.
TEST_F(EditFamilyTest, ADisabledRightToLeftBoxShowsItsTextAtTheRight) {
  std::vector<std::unique_ptr<TsCommonData>> data;
  std::vector<TskMainWnd*> adapters;
  for (const bool rightToLeft : {false, true}) {
    SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
    auto* edit = New<TEdit>(form_);
    edit->SetParent(form_);
    if (rightToLeft)
      SetWindowLongPtrW(edit->Handle(), GWL_EXSTYLE, GetWindowLongPtrW(edit->Handle(), GWL_EXSTYLE) | WS_EX_RTLREADING);
    const std::vector<Cardinal> pixels = DisabledClient(form_, edit, "abc", rightToLeft ? 60 : 20, adapters, data);
    RECT client{};
    GetClientRect(edit->Handle(), &client);
    const Cardinal back = pixels[static_cast<size_t>(client.right / 2)];  // the top row's middle
    // The starting values leave inkRight at -1 when no pixel differs from the background, which
    // the assertion below catches.
    int inkLeft = client.right, inkRight = -1;
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; ++x)
        if (pixels[static_cast<size_t>(y * client.right + x)] != back) {
          inkLeft = std::min(inkLeft, x);
          inkRight = std::max(inkRight, x);
        }
    ASSERT_GE(inkRight, 0) << "the text shows";
    if (rightToLeft) {
      // Right to left, all of the ink lies in the right half and reaches to within eight pixels of
      // the right edge.
      EXPECT_GT(inkLeft, client.right / 2);
      EXPECT_GE(inkRight, client.right - 8);
    } else {
      // Left to right, all of the ink stays in the left half.
      EXPECT_LT(inkRight, client.right / 2);
    }
  }
  for (TskMainWnd*& a : adapters) FreeAdapter(a);
}

TEST_F(EditFamilyTest, AnEmptyListBoxHasNoTopItem) {
  auto* box = New<TListBox>(form_);
  box->SetBounds(20, 20, 120, 80);
  box->SetParent(form_);
  const HWND window = box->Handle();
  // Without the adapter, the empty list box itself answers 0.
  EXPECT_EQ(SendMessageW(window, LB_GETTOPINDEX, 0, 0), 0) << "the system's answer";
  TsCommonData data(box);
  Adapt<TskEditWnd>(window, "", &data);
  // With the adapter attached, the empty box answers -1.
  EXPECT_EQ(SendMessageW(window, LB_GETTOPINDEX, 0, 0), -1);
  box->Items().Add("egy");
  // Once the box has one item, the answer is 0 again.
  EXPECT_EQ(SendMessageW(window, LB_GETTOPINDEX, 0, 0), 0);
  for (TskMainWnd*& a : adapters_) FreeAdapter(a);
}

// The component layer's memo and grid: frames, bars and colours through their WindowProc.
TEST_F(EditFamilyTest, TheLayersMemoAndGridGetSkinnedFramesBarsAndColours) {
  auto* memo = New<TDBMemo>(form_);
  memo->SetBounds(20, 20, 200, 120);
  memo->SetScrollBars(ssVertical);
  memo->SetParent(form_);
  // Forty lines in a 120-pixel memo give its vertical bar something to scroll.
  for (int i = 0; i < 40; ++i) memo->Lines().Add("sor " + std::to_string(i));
  auto* grid = New<TDBGrid>(form_);
  grid->SetBounds(240, 20, 240, 140);
  grid->SetParent(form_);
  // The colours before adapting, to check below that freeing the adapters puts them back.
  const TColor memoColor = memo->Color(), gridColor = grid->Color();
  TsCommonData memoData(memo), gridData(grid);
  auto* memoAdapter = Adapt<TskEditWnd>(memo->Handle(), "", &memoData);
  Adapt<TskGridWnd>(grid->Handle(), "", &gridData);
  EXPECT_EQ(memoAdapter->HookedControl(), memo);
  // The memo is handled as a multi-line box.
  EXPECT_FALSE(memoAdapter->SingleLineEdit);
  for (TWinControl* control : {static_cast<TWinControl*>(memo), static_cast<TWinControl*>(grid)}) {
    const HWND window = control->Handle();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    // Both controls get the ring frame and show the form in their corners, the same as the plain
    // windows in the first test.
    EXPECT_EQ(WindowPixel(window, control->Width() / 2, 0), Ref(kRingOuter)) << control->ClassName();
    EXPECT_EQ(WindowPixel(window, 0, 0), ColorToRGB(kFormColor)) << control->ClassName();
    // While skinned, each control's own Color property takes the EDIT section's colour.
    EXPECT_EQ(static_cast<Cardinal>(ColorToRGB(control->Color())), Color("EDIT")) << control->ClassName();
  }
  // The memo's bar: the track below the thumb at the top.
  TRect bar;
  // The bar's rectangle comes back in screen coordinates, which is why the window's origin is
  // subtracted below.
  ASSERT_TRUE(memoAdapter->BarRect(1, bar));
  ASSERT_TRUE(memoAdapter->VertBar()->State.Shown);
  RECT r{};
  GetWindowRect(memo->Handle(), &r);
  // A point in the track of the memo's vertical bar is expected in the SCROLLBAR2V section's
  // colour.
  EXPECT_EQ(WindowPixel(memo->Handle(), bar.Left - r.left + 8, bar.Bottom - r.top - 17 - 3), Color("SCROLLBAR2V"));
  for (TskMainWnd*& a : adapters_) FreeAdapter(a);
  // Freeing the adapters gives both controls back the colours they had before.
  EXPECT_EQ(memo->Color(), memoColor);
  EXPECT_EQ(grid->Color(), gridColor);
}

// A font change of a component-layer edit reaches its adapter as the layer's font notification; the
// frame is drawn again from the cache, where nothing else would repaint it.
TEST_F(EditFamilyTest, AFontChangeRedrawsTheFrame) {
  auto* edit = New<TEdit>(form_);
  edit->SetBounds(20, 20, 160, 24);
  edit->SetParent(form_);
  TsCommonData data(edit);
  Adapt<TskEditWnd>(edit->Handle(), "", &data);
  const HWND window = edit->Handle();
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  ASSERT_EQ(WindowPixel(window, edit->Width() / 2, 0), Ref(kRingOuter));
  // Writes one magenta pixel straight onto the frame. The pixel stays until the frame is drawn
  // again, so it shows whether a notification repainted the frame.
  auto spoil = [&] {
    const HDC dc = GetWindowDC(window);
    SetPixel(dc, edit->Width() / 2, 0, RGB(255, 0, 255));
    ReleaseDC(window, dc);
    ASSERT_EQ(WindowPixel(window, edit->Width() / 2, 0), static_cast<Cardinal>(RGB(255, 0, 255)));
  };
  spoil();
  // The border notification is not the font's: the frame stays as it is.
  SendMessageW(window, CM_BORDERCHANGED, 0, 0);
  UpdateWindow(window);
  EXPECT_EQ(WindowPixel(window, edit->Width() / 2, 0), static_cast<Cardinal>(RGB(255, 0, 255)));
  // Changing the font size is what triggers the frame repaint; the outer ring colour comes back at
  // the spoiled pixel.
  edit->Font().SetSize(edit->Font().Size() + 2);
  UpdateWindow(window);
  EXPECT_EQ(WindowPixel(window, edit->Width() / 2, 0), Ref(kRingOuter));
}

// Grids and trees of other vendors, as far as the test classes publish their colour properties.
class TTitleFontHolder : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // The fixed colour starts as clBtnFace and the line colour as clSilver; the colour test expects
  // these back, as RGB, after the skin goes.
  TColor FixedColor() const { return fixed_; }
  void SetFixedColor(TColor c) { fixed_ = c; }
  TColor GridLineColor() const { return line_; }
  void SetGridLineColor(TColor c) { line_ = c; }
  TFont& TitleFont() { return titleFont_; }
  Integer ScrollBars() const { return scrollBars_; }
  // Every assignment is recorded, so the scroll-bar test can see the order of the values set, not
  // only the last one.
  void SetScrollBars(Integer value) {
    scrollBars_ = value;
    scrollBarSets.push_back(value);
  }
  std::vector<Integer> scrollBarSets;

 private:
  TColor fixed_ = clBtnFace;
  TColor line_ = clSilver;
  TFont titleFont_;
  // Starts at 3; after the skin is removed, the grid test expects 0 and then this 3 again.
  Integer scrollBars_ = 3;
};

// File is a plain field that is never registered, so setting colours by published name cannot
// reach it.
class TVetColors : public TPersistent {
 public:
  TColor Compressed = clBlue, File = clBlack, Folder = clNavy;
};

class TVirtualTreeLike : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // Published as an object property, so the adapter can reach the colour names inside it.
  TVetColors& VETColors() { return colors_; }

 private:
  TVetColors colors_;
};

class TLineParams : public TPersistent {
 public:
  TColor Bright = clWhite;
};

// Another vendor's tree that keeps its header in its non-client area and prints its client area itself
// (a marker square at its client origin).
class TTreeHeader : public TPersistent {
 public:
  THeaderOptions Options;
  // The header's height; 20 is also the offset the print test expects for the marker when the
  // header shows.
  Integer Height = 20;
};
constexpr COLORREF kTreeMarker = RGB(250, 10, 200);
class TPrintingTree : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  TTreeHeader& Header() { return header_; }

 protected:
  // The client edge gives the tree a frame for the adapter to replace.
  void CreateParams(TCreateParams& params) override {
    TCustomControl::CreateParams(params);
    params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  void WndProc(TMessage& message) override {
    // On WM_PRINTCLIENT the tree fills an 8 x 8 marker at its client origin in the DC it is given,
    // so the print test can find where the client area landed.
    if (message.Msg == WM_PRINTCLIENT) {
      const RECT marker{0, 0, 8, 8};
      const HBRUSH brush = CreateSolidBrush(kTreeMarker);
      FillRect(reinterpret_cast<HDC>(message.WParam), &marker, brush);
      DeleteObject(brush);
      return;
    }
    // A WM_PRINT that reaches this procedure draws nothing here.
    if (message.Msg == WM_PRINT) return;
    TCustomControl::WndProc(message);
  }

 private:
  TTreeHeader header_;
};

// A tree that keeps its header in its non-client area, above the client (as the vendor's tree does):
// the header's room is taken in WM_NCCALCSIZE, and the tree draws it when it is printed with no flags.
constexpr COLORREF kNCHeaderMarker = RGB(20, 200, 90);
constexpr int kNCHeaderHeight = 20;
class TNCHeaderTree : public TPrintingTree {
 public:
  using TPrintingTree::TPrintingTree;

 protected:
  void WndProc(TMessage& message) override {
    // The default calculation runs first; then the client rectangle's top moves down by the header
    // height, leaving a strip of non-client area above the client.
    if (message.Msg == WM_NCCALCSIZE) {
      TPrintingTree::WndProc(message);
      reinterpret_cast<NCCALCSIZE_PARAMS*>(message.LParam)->rgrc[0].top += kNCHeaderHeight;
      return;
    }
    // When printed with no flags, the tree fills its header strip in window coordinates. The
    // client rectangle is mapped to the screen and then offset by the window origin, so a client
    // area starting at (2,22) gives a strip from row 2 to row 21.
    if (message.Msg == WM_PRINT && message.LParam == 0) {
      RECT window{}, client{};
      GetWindowRect(Handle(), &window);
      GetClientRect(Handle(), &client);
      MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
      OffsetRect(&client, -window.left, -window.top);
      const RECT header{client.left, client.top - kNCHeaderHeight, client.right, client.top};
      const HBRUSH brush = CreateSolidBrush(kNCHeaderMarker);
      FillRect(reinterpret_cast<HDC>(message.WParam), &header, brush);
      DeleteObject(brush);
      return;
    }
    TPrintingTree::WndProc(message);
  }
};

// A list control of another vendor that keeps its view style itself.
class TListLike : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // The view style the control keeps itself, read by the adapter through the published ViewStyle
  // property.
  Integer View = 3;
};

// The vendor grid's options as far as the adapter cares: its fixed cells drawn raised, or not.
enum TEhOption { dghFixed3D = 0, dghHighlightFocus = 1 };
using TEhOptions = TSet<TEhOption, 2>;
// The names under which the grid's option set is published.
const TIdents<TEhOption> kEhOptionNames = {{"dghFixed3D", dghFixed3D}, {"dghHighlightFocus", dghHighlightFocus}};

class TEhGridLike : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // Odd differs from Even by default, so by default the grid shows two row colours.
  TColor Even = clWhite, Odd = 0xF0FBFF;
  // Both options start switched on.
  TEhOptions OptionsEh{dghFixed3D, dghHighlightFocus};
  TLineParams& GridLineParams() { return lines_; }

 private:
  TLineParams lines_;
};

void RegisterForeignClasses() {
  // The static initialiser runs the registration only once, however many tests call this function.
  static const bool once = [] {
    RegisterGuiClasses();
    // Every colour-like property is registered twice under the same name: IntegerProp sets it and
    // OrdGetter reads it.
    RegisterStreamedClass<TTitleFontHolder, TCustomControl>("TTitleFontHolder", [](TPropertyTableOf<TTitleFontHolder>& p) {
      p.IntegerProp("FixedColor", &TTitleFontHolder::SetFixedColor);
      p.OrdGetter("FixedColor", &TTitleFontHolder::FixedColor);
      p.IntegerProp("GridLineColor", &TTitleFontHolder::SetGridLineColor);
      p.OrdGetter("GridLineColor", &TTitleFontHolder::GridLineColor);
      p.ObjectProp("TitleFont", &TTitleFontHolder::TitleFont);
      p.IntegerProp("ScrollBars", &TTitleFontHolder::SetScrollBars);
      p.OrdGetter("ScrollBars", &TTitleFontHolder::ScrollBars);
    });
    RegisterStreamedClass<TVetColors>("TVetColors", [](TPropertyTableOf<TVetColors>& p) {
      // Only the compressed and folder colours are published; File is left out on purpose, as the
      // tree test relies on.
      p.IntegerProp("CompressedTextColor", &TVetColors::Compressed);
      p.OrdGetter("CompressedTextColor", [](TVetColors& c) { return c.Compressed; });
      p.IntegerProp("FolderTextColor", &TVetColors::Folder);
      p.OrdGetter("FolderTextColor", [](TVetColors& c) { return c.Folder; });
    });
    RegisterStreamedClass<TVirtualTreeLike, TCustomControl>("TVirtualTreeLike", [](TPropertyTableOf<TVirtualTreeLike>& p) {
      p.ObjectProp("VETColors", &TVirtualTreeLike::VETColors);
    });
    RegisterStreamedClass<TTreeHeader>("TTreeHeader", [](TPropertyTableOf<TTreeHeader>& p) {
      // The header options are published as a set, so the adapter can test whether the header is
      // visible.
      PublishSetField(p, "Options", &TTreeHeader::Options, kHeaderOptions);
      p.IntegerProp("Height", &TTreeHeader::Height);
      p.OrdGetter("Height", [](TTreeHeader& h) { return h.Height; });
    });
    RegisterStreamedClass<TPrintingTree, TCustomControl>("TPrintingTree", [](TPropertyTableOf<TPrintingTree>& p) {
      p.ObjectProp("Header", &TPrintingTree::Header);
    });
    RegisterStreamedClass<TListLike, TCustomControl>("TListLike", [](TPropertyTableOf<TListLike>& p) {
      p.IntegerProp("ViewStyle", &TListLike::View);
      p.OrdGetter("ViewStyle", [](TListLike& l) { return l.View; });
    });
    RegisterStreamedClass<TLineParams>("TLineParams", [](TPropertyTableOf<TLineParams>& p) {
      p.IntegerProp("BrightColor", &TLineParams::Bright);
      p.OrdGetter("BrightColor", [](TLineParams& l) { return l.Bright; });
    });
    RegisterStreamedClass<TEhGridLike, TCustomControl>("TEhGridLike", [](TPropertyTableOf<TEhGridLike>& p) {
      p.IntegerProp("EvenRowColor", &TEhGridLike::Even);
      p.OrdGetter("EvenRowColor", [](TEhGridLike& g) { return g.Even; });
      p.IntegerProp("OddRowColor", &TEhGridLike::Odd);
      p.OrdGetter("OddRowColor", [](TEhGridLike& g) { return g.Odd; });
      p.ObjectProp("GridLineParams", &TEhGridLike::GridLineParams);
      // The option set is published under the names in kEhOptionNames, so the adapter can remove
      // or restore dghFixed3D by name.
      PublishSetField(p, "OptionsEh", &TEhGridLike::OptionsEh, kEhOptionNames);
    });
    return true;
  }();
  (void)once;
}

TEST_F(EditFamilyTest, ForeignGridAndTreeColoursByNameFollowTheSkinAndComeBack) {
  RegisterForeignClasses();
  auto* grid = New<TTitleFontHolder>(form_);
  grid->SetBounds(20, 20, 200, 100);
  grid->SetParent(form_);
  grid->TitleFont().SetColor(clMaroon);
  auto* tree = New<TVirtualTreeLike>(form_);
  tree->SetBounds(240, 20, 200, 100);
  tree->SetParent(form_);
  TsCommonData gridData(grid), treeData(tree);
  Adapt<TskGridWnd>(grid->Handle(), "", &gridData);
  Adapt<TskVirtualTreeViewWnd>(tree->Handle(), "", &treeData);
  // The manager's window and edit-font colours, which the grid-line blend below is built from.
  const Integer window = manager_->GetWindowColor(), editFont = manager_->GetEditFontColor();
  EXPECT_EQ(grid->FixedColor(), static_cast<TColor>(manager_->GetGlobalColor()));
  EXPECT_EQ(grid->TitleFont().Color(), static_cast<TColor>(manager_->GetGlobalFontColor()));
  // The grid lines are a 0.7 blend of the window colour with the edit font colour.
  EXPECT_EQ(grid->GridLineColor(), static_cast<TColor>(BlendColors(window, editFont, 0.7)));
  const auto font = static_cast<TColor>(SectionData("EDIT").Props[0].TextColor);
  // Both published tree colours take the EDIT section's text colour.
  EXPECT_EQ(tree->VETColors().Compressed, font);
  EXPECT_EQ(tree->VETColors().Folder, font);
  EXPECT_EQ(tree->VETColors().File, clBlack) << "not published: untouched";
  for (TskMainWnd*& a : adapters_) FreeAdapter(a);
  // After the adapters are freed, each colour is expected back as the RGB value of its original,
  // not as the system colour constant.
  EXPECT_EQ(grid->FixedColor(), static_cast<TColor>(ColorToRGB(clBtnFace)));
  EXPECT_EQ(grid->TitleFont().Color(), static_cast<TColor>(ColorToRGB(clMaroon)));
  EXPECT_EQ(grid->GridLineColor(), static_cast<TColor>(ColorToRGB(clSilver)));
  EXPECT_EQ(tree->VETColors().Compressed, static_cast<TColor>(ColorToRGB(clBlue)));
  EXPECT_EQ(tree->VETColors().Folder, static_cast<TColor>(ColorToRGB(clNavy)));
}

// Printed, the tree prints itself past the frame and, when its header shows, past the header too; the
// frame around comes from the skin.
TEST_F(EditFamilyTest, APrintedVendorTreePrintsItselfPastItsFrameAndHeader) {
  RegisterForeignClasses();  // the tree's Header
  auto* tree = New<TPrintingTree>(form_);
  auto* adapter = AdaptVendorTree(tree);
  // The left edge is two pixels, which is why the marker is expected at x = 2 below.
  ASSERT_EQ(adapter->Edges.Left, 2);
  for (const bool headerShown : {false, true}) {
    SCOPED_TRACE(headerShown ? "header shown" : "no header");
    // Switching hoVisible decides whether the print leaves room for the 20-pixel header.
    tree->Header().Options = headerShown ? THeaderOptions{hoVisible} : THeaderOptions{};
    // The canvas is the tree's own 200 x 120 size, so canvas pixels match window coordinates.
    const guitest::TScreenCanvas canvas(200, 120);
    const HDC dc = canvas.DC();
    SendMessageW(tree->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_NONCLIENT);
    // Starts inverted so that it stays empty if the marker is never printed.
    TRect marker{200, 120, 0, 0};
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 200; ++x)
        if (GetPixel(dc, x, y) == kTreeMarker)
          marker = TRect{std::min(marker.Left, x), std::min(marker.Top, y), std::max(marker.Right, x + 1),
                         std::max(marker.Bottom, y + 1)};
    // Without the header the marker sits just inside the 2-pixel frame. With it, the marker is a
    // further 20 pixels down: {2, 2, 10, 10} becomes {2, 22, 10, 30}.
    EXPECT_EQ(marker, (TRect{2, headerShown ? 22 : 2, 10, headerShown ? 30 : 10}));
    // Column 0 must not be zero (black), so the frame was printed around the client area.
    EXPECT_NE(GetPixel(dc, 0, 60), 0u) << "the frame";
  }
}

// The vendor tree's frame on the screen: strips as wide as the left edge, so that the header above the
// client area is not covered by the frame's picture, and the header drawn by the tree itself.
TEST_F(EditFamilyTest, TheVendorTreesFrameLeavesItsHeaderToTheTree) {
  auto* tree = New<TNCHeaderTree>(form_);
  auto* adapter = AdaptVendorTree(tree);
  ASSERT_EQ(adapter->Edges.Left, 2);
  // The top edge counts the header as well as the 2-pixel frame.
  ASSERT_EQ(adapter->Edges.Top, 2 + kNCHeaderHeight);
  const HWND window = tree->Handle();
  // Whatever was on the screen before goes: the frame and the header are drawn anew.
  {
    const HDC dc = GetWindowDC(window);
    // Blackens the whole window, so anything the non-client paint does not draw would stay black.
    PatBlt(dc, 0, 0, 200, 120, BLACKNESS);
    ReleaseDC(window, dc);
  }
  // A wParam of 1 asks for the whole non-client area to be painted.
  SendMessageW(window, WM_NCPAINT, 1, 0);
  // Three points across the header, from just inside the left frame to just inside the right frame
  // of the 200-pixel window.
  for (const int x : {2, 100, 197}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(WindowPixel(window, x, 2), kNCHeaderMarker) << "the header's top row";
    // Row 21 is the header's last row, because the header covers rows 2 through 21.
    EXPECT_EQ(WindowPixel(window, x, 1 + kNCHeaderHeight), kNCHeaderMarker) << "the header's bottom row";
  }
  EXPECT_EQ(WindowPixel(window, 0, 60), Ref(kRingOuter)) << "the frame's left strip";
  // Column 1 beside the header shows the inner ring, so the side strips still cover the header's
  // height.
  EXPECT_EQ(WindowPixel(window, 1, 11), Ref(kRingInner)) << "the frame beside the header";
  EXPECT_EQ(WindowPixel(window, 100, 0), Ref(kRingOuter)) << "the frame above the header";
  EXPECT_EQ(WindowPixel(window, 100, 119), Ref(kRingOuter)) << "the frame's bottom strip";
}

// The view style comes from a control that keeps one, whatever its window answers.
TEST_F(EditFamilyTest, AListControlsOwnViewStyleDecidesOverItsWindows) {
  RegisterForeignClasses();
  auto* list = New<TListLike>(form_);
  list->SetBounds(20, 20, 200, 100);
  list->SetParent(form_);
  auto* adapter = AdaptControl<TskListViewWnd>(list);
  // The control is not a list view window, so LVM_GETVIEW finds nothing to answer and returns 0.
  ASSERT_EQ(SendMessageW(list->Handle(), LVM_GETVIEW, 0, 0), 0) << "its window knows no view";
  // Each new value of View is reported straight away, with nothing cached from an earlier call.
  for (const Integer view : {3, 1, 2, 0}) {
    list->View = view;
    EXPECT_EQ(adapter->ListViewStyle(), view);
  }
}

// Taken off the skin by its own manager, a grid makes its scroll bars again: none, then its own.
TEST_F(EditFamilyTest, AGridTakenOffTheSkinMakesItsScrollBarsAgain) {
  RegisterForeignClasses();
  auto* grid = New<TTitleFontHolder>(form_);
  grid->SetBounds(20, 20, 200, 100);
  grid->SetParent(form_);
  auto* adapter = AdaptControl<TskGridWnd>(grid);
  // Drops the values set while adapting, so only what the removals set is checked.
  grid->scrollBarSets.clear();
  // Any pointer other than manager_ stands for a different manager here.
  const LPARAM another = reinterpret_cast<LPARAM>(adapter);  // not the adapter's manager
  SendMessageW(grid->Handle(), SkinCommandMessage, SkinCommandWParam(scRemoveSkin), another);
  // A removal from another manager sets nothing.
  EXPECT_TRUE(grid->scrollBarSets.empty()) << "another manager's skin";
  SendMessageW(grid->Handle(), SkinCommandMessage, SkinCommandWParam(scRemoveSkin), reinterpret_cast<LPARAM>(manager_));
  // The removal by its own manager sets 0 first and then the grid's own value of 3.
  EXPECT_EQ(grid->scrollBarSets, (std::vector<Integer>{0, 3}));
  EXPECT_EQ(grid->ScrollBars(), 3);
}

// Row colours follow the skin only where the grid shows two; the rest of the table by name as above.
TEST_F(EditFamilyTest, AnotherVendorsGridTakesRowAndLineColoursOnlyWhereItShowsTwoRowColours) {
  RegisterForeignClasses();
  const Integer window = manager_->GetWindowColor(), editFont = manager_->GetEditFontColor();
  for (const bool twoColours : {true, false}) {
    SCOPED_TRACE(twoColours ? "two row colours" : "one row colour");
    auto* grid = New<TEhGridLike>(form_);
    grid->SetBounds(20, 20, 200, 100);
    grid->SetParent(form_);
    // With Odd equal to Even the grid shows only one row colour.
    if (!twoColours) grid->Odd = clWhite;
    const TColor odd = grid->Odd;
    TsCommonData data(grid);
    TskMainWnd* adapter = Adapt<TskGridEhWnd>(grid->Handle(), "", &data);
    // With two row colours, Even becomes a 0.1 blend of the edit font colour with the window
    // colour, and Odd becomes the window colour. With one row colour, both stay white.
    EXPECT_EQ(grid->Even, twoColours ? static_cast<TColor>(BlendColors(editFont, window, 0.1)) : clWhite);
    EXPECT_EQ(grid->Odd, twoColours ? static_cast<TColor>(window) : clWhite);
    // The bright line colour is blended in both cases, since it does not depend on the row
    // colours.
    EXPECT_EQ(grid->GridLineParams().Bright, static_cast<TColor>(BlendColors(0xFFFFFF, window, 0.2)));
    // The adapter is freed by hand here, because the grid is deleted before the next pass.
    adapters_.clear();
    FreeAdapter(adapter);
    EXPECT_EQ(grid->Even, clWhite);
    // Odd is given back as the RGB value of the colour it had before adapting.
    EXPECT_EQ(grid->Odd, static_cast<TColor>(ColorToRGB(odd)));
    EXPECT_EQ(grid->GridLineParams().Bright, clWhite);
    delete grid;
  }
}

// The raised fixed cells go while skinned only on a themed system before version 6 (a Wine prefix set
// to XP or Server 2003 is one), and come back as they were; the grid's other options stay.
TEST_F(EditFamilyTest, AnotherVendorsGridLosesItsRaisedFixedCellsOnlyOnAThemedSystemBeforeVersion6) {
  RegisterForeignClasses();
  struct Case {
    const char* name;
    TskSystemLook look;
    bool raisedBefore;
    bool raisedWhileSkinned;
  };
  // Only the case whose look is {true, true} expects the raised fixed cells to go while skinned;
  // every other case keeps them as they were.
  const Case cases[] = {
      {"XP themed, raised", {true, true}, true, false},
      {"XP themed, flat", {true, true}, false, false},
      {"XP classic", {true, false}, true, true},
      {"version 6 themed", {false, true}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TskSystemLook look = c.look;
    // The system look is replaced for this case only. The previous source is kept and restored at
    // the end of the pass.
    const TskSystemLookSource previous = SetSystemLookSource([look] { return look; });
    auto* grid = New<TEhGridLike>(form_);
    grid->SetBounds(20, 20, 200, 100);
    grid->SetParent(form_);
    // The flat case starts with only the highlight option set.
    if (!c.raisedBefore) grid->OptionsEh = TEhOptions{dghHighlightFocus};
    TsCommonData data(grid);
    TskMainWnd* adapter = Adapt<TskGridEhWnd>(grid->Handle(), "", &data);
    EXPECT_EQ(grid->OptionsEh.Contains(dghFixed3D), c.raisedWhileSkinned);
    EXPECT_TRUE(grid->OptionsEh.Contains(dghHighlightFocus));
    adapters_.clear();
    FreeAdapter(adapter);
    // Freeing the adapter gives back the raised cells exactly as they were before, including the
    // case where there were none.
    EXPECT_EQ(grid->OptionsEh.Contains(dghFixed3D), c.raisedBefore) << "given back";
    EXPECT_TRUE(grid->OptionsEh.Contains(dghHighlightFocus));
    SetSystemLookSource(previous);
    delete grid;
  }
}

}  // namespace

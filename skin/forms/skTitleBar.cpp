/*
 * Holds the items drawn in a form's title bar and the component that owns them. TsTitleBar must be
 * owned by a form. Every visible change, from the bar or from an item's font data, is reported by
 * sending the title-changed skin command to that form's window. Items find their bar, its images
 * and its title model through their collection. Size-related setters re-measure the item, using
 * the caption font and AutoSizeItem, before invalidating. Mouse handling runs tab groups,
 * drop-down menus shown from MouseDown and clicks, while StartFade drives each item's animation.
 */
#include "skin/forms/skTitleBar.h"

#include <algorithm>

#include "skin/forms/sTitleHint.h"
#include "skin/forms/skTitleItemAnim.h"
#include "skin/manager/sMessages.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/GraphicsObjects.h"
#include "vcl/gui/ImageList.h"
#include "vcl/gui/Menus.h"
#include "vcl/gui/PopupMenu.h"
#include "vcl/gui/WindowDC.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/TextConv.h"

namespace {

// Sent with lParam 1 both by the font data and by the bar.
constexpr Word kTitleChanged = scTitleChanged;
constexpr const char* kMenuButtonResource = "MENUBTN";

// The system caption font with what the item's font data takes from its own Font.
HFONT CreateItemFont(TskFontData& data) {
  // Starts from the system caption font and overrides only the parts whose UseSys flag is off, so
  // style, face and size each follow the system on their own.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW lf = metrics.lfCaptionFont;
  const TFont& font = data.Font();
  if (!data.UseSysStyle()) {
    lf.lfWeight = font.Style().Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = font.Style().Contains(fsItalic) ? TRUE : FALSE;
    lf.lfUnderline = font.Style().Contains(fsUnderline) ? TRUE : FALSE;
    lf.lfStrikeOut = font.Style().Contains(fsStrikeOut) ? TRUE : FALSE;
  }
  if (!data.UseSysFontName()) {
    const WideString name = Cp1250ToUtf16(font.Name());
    // The face is cut to LF_FACESIZE − 1 characters so the terminating zero fits; a 40-character
    // name keeps 31.
    const size_t n = std::min<size_t>(name.size(), LF_FACESIZE - 1);
    std::copy_n(reinterpret_cast<const wchar_t*>(name.c_str()), n, lf.lfFaceName);
    lf.lfFaceName[n] = 0;
  }
  if (!data.UseSysSize()) lf.lfHeight = font.Height();
  return CreateFontIndirectW(&lf);
}

TskItemSize MeasureText(HFONT font, const WideString& text) {
  // A screen DC is enough for measuring, and the earlier font is put back before the DC is
  // released.
  const TWindowDC screen(nullptr);
  const HDC dc = screen.Handle();
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  const bool ok = GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()),
                                        &size) != FALSE;
  SelectObject(dc, old);
  // A failed measurement returns a default TskItemSize.
  return ok ? TskItemSize{size.cx, size.cy} : TskItemSize{};
}

// The drop-down arrow: the letter "u" of "Marlett" in the caption font's height.
Integer ArrowWidth(HFONT captionFont) {
  LOGFONTW lf{};
  GetObjectW(captionFont, sizeof lf, &lf);
  LOGFONTW marlett{};
  // Only the height is taken from the caption font, so the arrow scales with the caption.
  marlett.lfHeight = lf.lfHeight;
  marlett.lfCharSet = DEFAULT_CHARSET;
  wcscpy(marlett.lfFaceName, L"Marlett");
  const HFONT font = CreateFontIndirectW(&marlett);
  const Integer width = MeasureText(font, WideString(u"u")).Width;
  // MeasureText has already restored the earlier selection, so the font is no longer selected into
  // a DC when it is deleted.
  DeleteObject(font);
  return width;
}

}  // namespace

void PrepareMenuButtonPixels(Cardinal* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    Cardinal& p = pixels[i];
    // Key-coloured pixels stay as they are. Every other pixel's alpha is inverted, and each of its
    // three colour channels is multiplied by the new alpha over 256. A pixel with alpha 0x40 and
    // channels 0x80 gets alpha 191 and channels 128·191/256 = 95.
    if ((p & 0x00FFFFFFu) == 0x00FF00FFu) continue;
    const Cardinal a = 255 - (p >> 24);
    Cardinal out = a << 24;
    for (int c = 0; c < 24; c += 8) out |= ((p >> c & 0xFF) * a / 256) << c;
    p = out;
  }
}

// ---- TskFontData ----

TskFontData::TskFontData(TskTitleBarItem* item) : item_(item), font_(std::make_unique<TFont>()) {}
TskFontData::~TskFontData() = default;

void TskFontData::SetFont(const TFont* value) { font_->Assign(value); }

// Each of these setters stores its value and then asks, through Changed, for the title to be
// redrawn.
void TskFontData::SetGlowColor(TColor value) {
  glowColor_ = value;
  Changed();
}

void TskFontData::SetGlowSize(Integer value) {
  glowSize_ = value;
  Changed();
}

void TskFontData::SetUseSys(int index, bool value) {
  useSys_[index] = value;
  Changed();
}

// Copies the font, the glow settings and every UseSys flag without calling Changed, and leaves
// item_ and GlowCache alone; any other source goes to TPersistent::Assign.
void TskFontData::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TskFontData*>(source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  font_->Assign(other->font_.get());
  glowColor_ = other->glowColor_;
  glowSize_ = other->glowSize_;
  std::copy(std::begin(other->useSys_), std::end(other->useSys_), useSys_);
}

void TskFontData::Changed() {
  TsTitleBar* bar = item_ != nullptr ? item_->TitleBar() : nullptr;
  TCustomForm* form = bar != nullptr ? bar->Form() : nullptr;
  // A free-standing item, or one whose form has no window yet, sends nothing.
  if (form != nullptr && form->HandleAllocated()) SendSkinCommand(form->Handle(), kTitleChanged, 1);
}

// ---- TskTitleBarItem ----

TskTitleBarItem::TskTitleBarItem(TCollection* collection)
    : TCollectionItem(collection), fontData_(std::make_unique<TskFontData>(this)), glyph_(std::make_unique<TBitmap>()) {}

TskTitleBarItem::~TskTitleBarItem() = default;

void TskTitleBarItem::AfterConstruction() {
  TCollectionItem::AfterConstruction();
  // An item without a name takes its class name.
  if (name_.empty()) name_ = ClassName();
}

// Copies settings and event handlers, but not groupIndex_, Rect, Pressed, Animation or HostForm,
// and calls no Invalidate.
void TskTitleBarItem::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TskTitleBarItem*>(source);
  if (other == nullptr) {
    TCollectionItem::Assign(source);
    return;
  }
  align_ = other->align_;
  autoSize_ = other->autoSize_;
  caption_ = other->caption_;
  DropdownMenu = other->DropdownMenu;
  down_ = other->down_;
  enabled_ = other->enabled_;
  fontData_->Assign(other->fontData_.get());
  glyph_->Assign(other->glyph_.get());
  height_ = other->height_;
  hint_ = other->hint_;
  std::copy(std::begin(other->imageIndexes_), std::end(other->imageIndexes_), imageIndexes_);
  name_ = other->name_;
  numGlyphs_ = other->numGlyphs_;
  ShowHint = other->ShowHint;
  skinSection_ = other->skinSection_;
  spacing_ = other->spacing_;
  style_ = other->style_;
  visible_ = other->visible_;
  width_ = other->width_;
  OnClick = other->OnClick;
  OnMouseDown = other->OnMouseDown;
  OnMouseUp = other->OnMouseUp;
  OnMouseEnter = other->OnMouseEnter;
  OnMouseLeave = other->OnMouseLeave;
}

TsTitleBar* TskTitleBarItem::TitleBar() const {
  auto* items = dynamic_cast<TskTitleItems*>(Collection());
  return items != nullptr ? items->TitleBar() : nullptr;
}

TskTitleModel* TskTitleBarItem::Model() const {
  const TsTitleBar* bar = TitleBar();
  return bar != nullptr ? bar->TitleModel() : nullptr;
}

TskButtonState TskTitleBarItem::MouseState() const {
  const TskTitleModel* model = Model();
  // States below btsNormal are raised to btsNormal; with no model the answer is btsNormal.
  return model != nullptr ? std::max(model->State(Code()), btsNormal) : btsNormal;
}

void TskTitleBarItem::SetAlign(TskItemAlign value) { Store(align_, value); }
void TskTitleBarItem::SetAutoSize(bool value) { Store(autoSize_, value); }
void TskTitleBarItem::SetCaption(const AnsiString& value) { Store(caption_, value); }
void TskTitleBarItem::SetHeight(Integer value) { Store(height_, value); }
// NumGlyphs is kept at 1 or more, and ComputeSize divides the glyph width by it.
void TskTitleBarItem::SetNumGlyphs(Integer value) { Store(numGlyphs_, std::max<Integer>(value, 1)); }
void TskTitleBarItem::SetSpacing(Integer value) { Store(spacing_, value); }
void TskTitleBarItem::SetStyle(TskBtnStyle value) { Store(style_, value); }
void TskTitleBarItem::SetVisible(bool value) { Store(visible_, value); }
void TskTitleBarItem::SetWidth(Integer value) { Store(width_, value); }

// Enabled and Down do not change the size, so they invalidate without re-measuring.
void TskTitleBarItem::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  Invalidate(false);
}

void TskTitleBarItem::SetGlyph(const TBitmap* value) {
  glyph_->Assign(value);
  // A new glyph can change the item's size, so it re-measures.
  Invalidate(true);
}

void TskTitleBarItem::SetDown(bool value) {
  if (down_ == value) return;
  down_ = value;
  if (TskTitleModel* model = Model()) model->ItemDown(Code(), value);
  Invalidate(false);
}

void TskTitleBarItem::SetSkinSection(const AnsiString& value) {
  if (skinSection_ == value) return;
  skinSection_ = value;
  if (OnChange) OnChange(this);
  Invalidate(false);
}

void TskTitleBarItem::SetGroupIndex(Integer value) {
  if (groupIndex_ == value) return;
  groupIndex_ = value;
  Invalidate(false);
}

void TskTitleBarItem::SetImageIndexOf(int which, Integer value) {
  if (imageIndexes_[which] == value) return;
  imageIndexes_[which] = value;
  // Index 0 is the image that sizes the item, so only it re-measures. The model hears only about
  // the other indexes.
  if (TskTitleModel* model = Model(); model != nullptr && which != 0) model->ItemImagesChanged(Code());
  Invalidate(which == 0);
}

void TskTitleBarItem::ComputeSize() {
  TsTitleBar* bar = TitleBar();
  TskItemContentInput in;
  in.Style = style_;
  TCustomImageList* images = bar != nullptr ? bar->Images() : nullptr;
  // The list's picture wins over the glyph only when imageIndexes_[0] lies within the list. A
  // glyph strip is split into numGlyphs_ frames: 64 wide with 4 glyphs gives 16.
  if (images != nullptr && imageIndexes_[0] >= 0 && imageIndexes_[0] < images->Count()) {
    in.ImageWidth = images->Width();
    in.ImageHeight = images->Height();
  } else if (!glyph_->Empty()) {
    in.ImageWidth = glyph_->Width() / numGlyphs_;
    in.ImageHeight = glyph_->Height();
  }
  in.Caption = caption_;
  in.Spacing = spacing_;
  in.Dropdown = DropdownMenu != nullptr;
  // Without a bar the margin is 3, the same as a new bar's.
  in.ItemsMargin = bar != nullptr ? bar->ItemsMargin() : 3;
  HFONT font = nullptr;
  // A font is made only when there is text or an arrow to measure; otherwise it stays null and
  // nothing is deleted.
  if (!caption_.empty() || in.Dropdown) font = CreateItemFont(*fontData_);
  if (in.Dropdown) in.ArrowWidth = ArrowWidth(font);
  const WideString text = Cp1250ToUtf16(caption_);
  const TskItemAutoSize size =
      AutoSizeItem(in, [font, &text](const std::string&) { return MeasureText(font, text); }, {width_, height_});
  if (font != nullptr) DeleteObject(font);
  ContentSize = size.Content;
  // The result overwrites width_ and height_ directly, bypassing the setters.
  width_ = size.Item.Width;
  height_ = size.Item.Height;
}

void TskTitleBarItem::Invalidate(bool autoSize) {
  if (autoSize && autoSize_ && visible_) ComputeSize();
  // The faded picture and the caption's glow show the item as it was.
  if (Animation) Animation->FreeImage();
  // The glow cache is dropped so the caption glow is rebuilt from the new state.
  fontData_->GlowCache.reset();
  if (TsTitleBar* bar = TitleBar()) bar->Invalidate();
}

void TskTitleBarItem::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // Pressed turns away a second press before the matching release or click.
  if (Pressed || !enabled_) return;
  Pressed = true;
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
  // A tab that is already down returns with Pressed still set. Otherwise it clicks, raises every
  // other visible down tab of its group, and goes down itself.
  if (style_ == bsTab) {
    if (down_) return;
    Click();
    if (auto* items = dynamic_cast<TskTitleItems*>(Collection())) {
      for (int i = 0; i < items->Count(); ++i) {
        TskTitleBarItem* other = items->Items(i);
        if (other != this && other->style_ == bsTab && other->visible_ && other->groupIndex_ == groupIndex_ && other->down_)
          other->SetDown(false);
      }
    }
    SetDown(true);
    return;
  }
  auto* menu = DropdownMenu;
  // Button and menu items with a non-empty drop-down show it at the item's bottom-left. Without a
  // HostForm the position comes from the bar's PictureOrigin callback; otherwise it comes from the
  // host window's top-left.
  if ((style_ == bsButton || style_ == bsMenu) && menu != nullptr && menu->Items()->Count() > 0) {
    TsTitleBar* bar = TitleBar();
    TCustomForm* host = HostForm != nullptr ? HostForm : bar != nullptr ? bar->Form() : nullptr;
    TPoint origin{0, 0};
    if (HostForm == nullptr && bar != nullptr && bar->PictureOrigin) {
      origin = bar->PictureOrigin();
    } else if (host != nullptr && host->HandleAllocated()) {
      RECT r{};
      GetWindowRect(host->Handle(), &r);
      origin = TPoint{r.left, r.top};
    }
    // MenuShown is set and the item repainted before Popup blocks. Afterwards the model, the
    // animation and the picture are reset, and Click runs.
    MenuShown = true;
    Invalidate(false);
    menu->Popup(Rect.Left + origin.X, Rect.Bottom + origin.Y);  // returns when the menu closes
    MenuShown = false;
    if (TskTitleModel* model = Model()) model->ItemMenuClosed(Code());
    Animation.reset();
    Invalidate(false);
    Click();
  }
}

void TskTitleBarItem::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (enabled_ && OnMouseUp) OnMouseUp(this, button, shift, x, y);
  // Click clears Pressed, so an item that already clicked in MouseDown does not click again here.
  // Tabs never click on release.
  if (Pressed && style_ != bsTab) Click();
  Pressed = false;
}

void TskTitleBarItem::Click() {
  Pressed = false;
  if (OnClick) OnClick(this);
}

void TskTitleBarItem::PopupHint() {
  if (!ShowHint) return;
  TsTitleBar* bar = TitleBar();
  // The hint shows over HostForm when one is set, otherwise over the bar's form.
  titleHint_.Show(HostForm != nullptr ? HostForm : bar != nullptr ? bar->Form() : nullptr, hint_);
}

void TskTitleBarItem::StartFade(TskButtonState state, IskFadeOwner* owner, bool fadingIn) {
  // The normal state stops the animation instead of fading towards it.
  if (state == btsNormal) {
    if (Animation) Animation->Stop();
    return;
  }
  // The pressed state jumps in a single step; other states use kFadeSteps.
  const Integer steps = state == btsPressed ? 1 : kFadeSteps;
  // A State of -1 marks an idle animation, which is restarted below like a new one.
  if (Animation && Animation->State != -1) {
    // The picture of the new state is painted afresh over the old one, which stays until it is whole.
    if (Animation->State != state) Animation->CrossFade();
    Animation->Follow();
    Animation->Redirect(state, steps, fadingIn);
    return;
  }
  // A new fading (or one that went idle) starts from its first step.
  if (!Animation) {
    // Without an owner no animation is created.
    if (owner == nullptr) return;
    Animation.reset(New<TskItemAnimation>(owner, *this));
  }
  Animation->Follow();
  Animation->StepCount = steps;
  Animation->ChangeState(state, fadingIn);
}

TskTitleItems::TskTitleItems(TsTitleBar* owner) : TskOwnedItems(owner) {}

// ---- TsTitleBar ----

TComponent* TsTitleBar::FormOwner(TComponent* owner) {
  // Runs while the base initialiser is evaluated, so an owner that is not a form aborts
  // construction with EAbort before any member is built.
  if (dynamic_cast<TCustomForm*>(owner) == nullptr) throw EAbort("TsTitleBar component may be used with forms only!");
  return owner;
}

TsTitleBar::TsTitleBar(TComponent* owner)
    : TComponent(FormOwner(owner)), form_(static_cast<TCustomForm*>(owner)), items_(std::make_unique<TskTitleItems>(this)) {
  // The menu button picture is loaded only when the executable carries the resource; otherwise
  // menuButton_ stays null.
  if (FindResourceW(GetModuleHandleW(nullptr), L"MENUBTN", reinterpret_cast<LPCWSTR>(RT_BITMAP)) != nullptr) {
    menuButton_ = std::make_unique<TBitmap>();
    menuButton_->LoadFromResourceName(GetModuleHandleW(nullptr), kMenuButtonResource);
    menuButton_->SetPixelFormat(pf32bit);
    // After the switch to 32 bits per pixel, each row is prepared in place.
    for (Integer y = 0; y < menuButton_->Height(); ++y)
      PrepareMenuButtonPixels(static_cast<Cardinal*>(menuButton_->ScanLine(y)), static_cast<size_t>(menuButton_->Width()));
  }
  itemsMargin_ = 3;
}

TsTitleBar::~TsTitleBar() = default;

void TsTitleBar::Loaded() {
  TComponent::Loaded();
  // Every item re-measures once loading ends; the bar's Invalidate sends nothing while the bar or
  // its form is loading.
  for (int i = 0; i < items_->Count(); ++i) items_->Items(i)->Invalidate(true);
}

void TsTitleBar::SetImages(TCustomImageList* value) {
  images_ = value;
  UpdateLayout();
  Invalidate();
}

void TsTitleBar::SetShowCaption(bool value) {
  showCaption_ = value;
  Invalidate();
}

void TsTitleBar::Invalidate() {
  // Nothing is sent while the form or the bar is loading, or before the form has a window.
  if (form_ == nullptr || form_->ComponentState().Contains(csLoading) || ComponentState().Contains(csLoading)) return;
  if (form_->HandleAllocated()) SendSkinCommand(form_->Handle(), kTitleChanged, 1);
}

void TsTitleBar::UpdateLayout() {
  // The layout works on plain copies of each item's visibility, alignment, style and size inside
  // Area. Its rectangles are written back to the items by the same index.
  std::vector<TskLayoutItem> items;
  items.reserve(static_cast<size_t>(items_->Count()));
  for (int i = 0; i < items_->Count(); ++i) {
    const TskTitleBarItem* item = items_->Items(i);
    items.push_back({item->Visible(), item->Align(), item->Style(), item->Width(), item->Height()});
  }
  const TskTitleBarLayout layout = LayoutTitleBar(items, Area);
  std::copy(std::begin(layout.Widths), std::end(layout.Widths), widths_);
  for (int i = 0; i < items_->Count(); ++i) {
    const TskItemRect& r = layout.Rects[static_cast<size_t>(i)];
    items_->Items(i)->Rect = TRect{r.Left, r.Top, r.Right, r.Bottom};
  }
}

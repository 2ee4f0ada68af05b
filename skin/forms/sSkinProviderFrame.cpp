// The frame's numbers of a skinned form as the pure geometry takes them, and the size grip's place.
#include "skin/forms/sSkinProvider.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Application.h"

TskFrameInput TsSkinProvider::FrameInput() const {
  TskFrameInput in;
  if (form_ == nullptr || !form_->HandleAllocated()) return in;
  const HWND window = form_->Handle();
  RECT outer{};
  RECT client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  in.PlainFrame = SysBorderWidth();
  in.HasBorder = (GetWindowLongPtrW(window, GWL_STYLE) & WS_BORDER) != 0;
  in.CaptionHeight = in.CaptionHeightExt = CaptionHeight(true);
  in.FormWidth = form_->Width();
  in.FormHeight = form_->Height();
  in.WindowWidth = outer.right - outer.left;
  in.WindowHeight = outer.bottom - outer.top;
  in.ClientWidth = client.right;
  in.ClientHeight = client.bottom;
  in.Iconic = IsIconic(window) != FALSE;
  in.Maximized = IsZoomed(window) != FALSE;
  in.MainForm = Application != nullptr && Application->MainForm() == form_;
  in.MenuLineHeight = MenuLineHeight();
  in.MenuLines = in.MenuLineHeight != 0 && MenuPresent() ? MenuLinesCount() : 0;
  if (const TsSkinManager* manager = Manager(); HasBorderWindow() && manager != nullptr) {
    in.BorderWindow = true;
    in.CaptionHeight = CaptionHeight(false);
    in.ExtBorderWidth = manager->SkinData.BorderWidth;
    if (ExtTitleHeight() > 0) in.CaptionHeightExt = ExtTitleHeight();
    const TsShadowSize& shadow = manager->ShadowSize;
    in.Shadow = TRect{shadow.Left, shadow.Top, shadow.Right, shadow.Bottom};
  }
  return in;
}

bool TsSkinProvider::GripVisible() const {
  if (GripMode != gmRightBottom || form_ == nullptr || !form_->HandleAllocated()) return false;
  return !IsZoomed(form_->Handle()) && (GetWindowLongPtrW(form_->Handle(), GWL_STYLE) & WS_THICKFRAME) != 0;
}

TPoint TsSkinProvider::GripPosition(Integer mask) const {
  const TsSkinManager* manager = Manager();
  if (manager == nullptr || !manager->IsValidMaskIndex(mask)) return TPoint{0, 0};
  const TsMaskData& m = manager->ma[static_cast<size_t>(mask)];
  const TskFrameInput in = FrameInput();
  const Integer frame = FrameSysBorderWidth(in, true);
  return TPoint{FrameCacheWidth(in) - MaskStateWidth(m) - frame - in.Shadow.Right - 1,
                FrameCacheHeight(in) - MaskStateHeight(m) - frame - in.Shadow.Bottom - 1};
}

Integer TsSkinProvider::TitleSkinIndex() {
  if (titleSectionIndex_ < 0) titleSectionIndex_ = ResolveTitleSection();
  return titleSectionIndex_;
}


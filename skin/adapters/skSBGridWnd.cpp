/*
 * Implements the grid adapters, which move a grid's published colour properties between the skin's
 * colours and the grid's own. SaveStdLook records, row by row, the colour each path holds now, or
 * -1 where the grid lacks it. SetSkinParams then writes skin-derived colours only into rows that
 * hold a saved value, and RestoreStdLook writes the saved values back, so SaveStdLook has to run
 * before either of them. AnswerMessage routes skin commands always and painting, erasing and
 * scrolling only while skinned. TskGridEhWnd runs the same cycle over its own paths and one option
 * flag.
 */
#include "skin/adapters/skSBGridWnd.h"

#include <windows.h>

#include "skin/adapters/skSBPropPath.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sPixelRoutines.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/skntSystem.h"
#include "vcl/rtl/PropertyAccess.h"

namespace {

// Indices into ColorPaths and saved_, in the same order as the paths; the 20 entries match
// kColorCount.
enum TGridColor : size_t {
  gcFixed, gcTitleFont, gcFixedFont, gcFixedLine, gcGridLine, gcGradientFrom, gcGradientTo, gcMirrorFrom,
  gcMirrorTo, gcSelection, gcSelectionText, gcTitleStart, gcTitleEnd, gcLineFixed, gcLineData, gcLineShadow,
  gcFooter, gcFooterCell, gcTitle, gcIndicatorIcon
};

// Rows 5 to 8 are the four ControlLook gradient paths; for example, gcGradientTo (6) needs
// ControlLook and gcSelection (9) does not.
bool NeedsControlLook(size_t row) { return row >= gcGradientFrom && row <= gcMirrorTo; }

}  // namespace

const std::array<const char*, TskGridWnd::kColorCount> TskGridWnd::ColorPaths = {
    "FixedColor",
    "TitleFont.Color",
    "FixedFont.Color",
    "GridFixedLineColor",
    "GridLineColor",
    "ControlLook.FixedGradientFrom",
    "ControlLook.FixedGradientTo",
    "ControlLook.FixedGradientMirrorFrom",
    "ControlLook.FixedGradientMirrorTo",
    "SelectionColor",
    "SelectionTextColor",
    "GridStyle.Title.StartColor",
    "GridStyle.Title.EndColor",
    "LineColors.FixedColor",
    "LineColors.DataColor",
    "LineColors.ShadowColor",
    "FooterColor",
    "FooterCellColor",
    "TitleColor",
    "IndicatorIconColor",
};

// Every row starts at -1 so that a property the grid lacks, or a read that fails, leaves the row
// absent and it is never written later; the fixed font and gradient rows are not even read without
// ControlLook.
void TskGridWnd::SaveStdLook() {
  TskEditWnd::SaveStdLook();
  saved_.fill(-1);
  TControl* control = SkinData->HostControl;
  if (control == nullptr) return;
  const bool controlLook = HasPropByName(control, "ControlLook");
  for (size_t row = 0; row < kColorCount; ++row) {
    if (row == gcFixedFont && !controlLook) continue;
    if (NeedsControlLook(row) && !controlLook) continue;
    Integer color = 0;
    if (ReadColorPath(control, ColorPaths[row], color)) saved_[row] = color;
  }
}

// A control already being destroyed gets nothing written back; otherwise only rows that were saved
// are restored.
void TskGridWnd::RestoreStdLook() {
  TskEditWnd::RestoreStdLook();
  TControl* control = SkinData != nullptr ? SkinData->HostControl : nullptr;
  if (control == nullptr || control->ComponentState().Contains(csDestroying)) return;
  for (size_t row = 0; row < kColorCount; ++row)
    if (saved_[row] != -1) WriteColorPath(control, ColorPaths[row], saved_[row]);
}

// Does nothing when detached, hostless or on an invalid section; the whole skin table is computed
// first, but only rows saved as present are written.
void TskGridWnd::SetSkinParams() {
  TskEditWnd::SetSkinParams();
  TControl* control = SkinData->HostControl;
  if (Detached() || control == nullptr || SkinManager == nullptr || !SkinManager->IsValidSkinIndex(SkinData->SectionIndex))
    return;
  const TsSkinManager& m = *SkinManager;
  const Integer global = m.GetGlobalColor();
  const Integer window = m.GetWindowColor();
  const Integer editFont = m.GetEditFontColor();
  const Integer border = m.SkinData.BorderColor;
  Integer common = global;
  // The footer and title rows use the first Props colour of the common section when the manager
  // has a valid one, and the global colour otherwise.
  if (m.IsValidSkinIndex(m.CommonSkinIndex)) common = m.gd[static_cast<size_t>(m.CommonSkinIndex)].Props[0].Color;
  std::array<Integer, kColorCount> skin{};
  skin[gcFixed] = global;
  skin[gcTitleFont] = m.GetGlobalFontColor();
  skin[gcFixedFont] = m.GetGlobalFontColor();
  skin[gcFixedLine] = border;
  skin[gcGridLine] = BlendColors(window, editFont, 0.7);
  skin[gcGradientFrom] = BlendColors(global, window, 0.5);
  skin[gcGradientTo] = global;
  skin[gcMirrorFrom] = BlendColors(global, 0, 0.95);
  skin[gcMirrorTo] = BlendColors(global, 0xFFFFFF, 0.9);
  skin[gcSelection] = m.GetHighlightColor(true);
  skin[gcSelectionText] = m.GetHighlightFontColor(true);
  skin[gcTitleStart] = BlendColors(global, window, 0.5);
  skin[gcTitleEnd] = global;
  skin[gcLineFixed] = border;
  skin[gcLineData] = BlendColors(window, editFont, 0.8);
  skin[gcLineShadow] = BlendColors(window, editFont, 0.8);
  skin[gcFooter] = common;
  skin[gcFooterCell] = common;
  skin[gcTitle] = common;
  skin[gcIndicatorIcon] = SectionFontColor(0);
  for (size_t row = 0; row < kColorCount; ++row)
    if (saved_[row] != -1) WriteColorPath(control, ColorPaths[row], skin[row]);
}

// The grid's message tables: the skin commands always, the rest while the grid is skinned; what no
// row handles goes to TskEditWnd.
void TskGridWnd::AnswerMessage(TskMessageReply& reply) {
  using G = TskGridWnd;
  // The skin command row is outside the skinned check, so the removal command still reaches
  // RemakeScrollBarsWithoutSkin once the grid is no longer skinned.
  static constexpr TskRouteEntry<G> kAlways[] = {
      {SkinCommandMessage, Inherited<TskEditWnd, AfterDefault<&G::RemakeScrollBarsWithoutSkin, UnpackSkinRequest>>},
  };
  static constexpr TskRouteEntry<G> kSkinned[] = {
      {WM_ERASEBKGND, Route<&G::OnEraseBkgnd>},
      {WM_VSCROLL, Route<&G::OnVScroll, UnpackScroll>},
      // After the inherited handling (while the adapter is still attached):
      {WM_PAINT, Inherited<TskEditWnd, AfterDefault<&G::AfterPaint>>},
      {WM_WINDOWPOSCHANGED, Inherited<TskEditWnd, AfterDefault<&G::AfterPosChanged>>},
  };
  if (RouteFirst(kAlways, reply)) return;
  // While SkinnedNow() is false, every message other than the skin command goes straight to
  // TskEditWnd.
  RouteOrInherit<TskEditWnd>(kSkinned, reply, SkinnedNow());
}

// The grid paints every cell itself.
void TskGridWnd::OnEraseBkgnd(TskMessageReply& reply) {
  SkinData->SetUpdating(false);
  SkinData->SetUpdating(SkinData->IsUpdating());
  // A nonzero answer to WM_ERASEBKGND tells Windows the background is already erased, so nothing
  // is painted beneath the grid's cells.
  reply.Answer(1);
}

// A data-aware grid's thumb: the skinned bar does not move the system's track position, so the
// position sent is set as it; the message goes on to the grid.
bool TskGridWnd::OnVScroll(const TskScroll& scroll) {
  TControl* control = SkinData->HostControl;
  // Grids without DataSource are left untouched; every path returns false so the grid still
  // receives the scroll message.
  if (control == nullptr || !HasPropByName(control, "DataSource")) return false;
  const Integer code = scroll.Code;
  if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    // The current info is read first so that only the position is replaced when it is written
    // back.
    GetScrollInfo(Window, SB_VERT, &si);
    si.nPos = scroll.FullPosition();
    si.nTrackPos = si.nPos;
    si.fMask = SIF_POS;
    // FALSE keeps the system from redrawing the bar, since the skin draws it.
    SetScrollInfo(Window, SB_VERT, &si, FALSE);
  } else if (code == SB_ENDSCROLL && control->ClassNameIs("TwwDBGrid")) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_TRACKPOS;
    GetScrollInfo(Window, SB_VERT, &si);
    SendScrollMsg(Window, WM_VSCROLL, SB_THUMBPOSITION, si.nTrackPos);
  }
  return false;
}

void TskGridWnd::AfterPaint() {
  // Painting can change the grid's range and position, so the skinned bars are refreshed
  // afterwards, but only while still attached.
  if (!Detached()) UpdateScrollInfo(true);
}

void TskGridWnd::AfterPosChanged() {
  // After a move or resize, a visible grid has its frame and bars repainted by a direct
  // WM_NCPAINT.
  if (!Detached() && IsWindowVisible(Window)) SendMessageW(Window, WM_NCPAINT, 0, 0);
}

void TskGridWnd::RemakeScrollBarsWithoutSkin(const TskSkinRequest& request) {
  // The skin gone, the grid makes its scroll bars anew (none, then its own setting), so that the
  // system's bars are laid out again at once.
  if (request.Command != scRemoveSkin || !request.SentBy(SkinManager)) return;
  TControl* control = SkinData != nullptr ? SkinData->HostControl : nullptr;
  if (control == nullptr || !HasPropByName(control, "ScrollBars")) return;
  const Int64 bars = GetOrdPropByName(control, "ScrollBars");
  // The zero in between makes writing the old value back a real change; for example, 3 goes to 0
  // and then back to 3.
  SetOrdPropByName(control, "ScrollBars", 0);
  SetOrdPropByName(control, "ScrollBars", bars);
}

// ---- another vendor's grid ----

namespace {

// Indices into EhColorPaths and savedEh_, in the same order as the paths.
enum TEhColor : size_t { ecEvenRow, ecOddRow, ecBright, ecDataHorz, ecDataVert, ecDark, ecRowDetail };

constexpr const char* kEhOptions = "OptionsEh";
constexpr const char* kFixed3D = "dghFixed3D";

// The grid draws its fixed cells raised itself only on a themed system before version 6: there they
// would stand out of the skin's flat ones.
bool Fixed3DStandsOut() {
  // True only when the system reports visual styles on and a version before 6.
  const TskSystemLook look = SystemLook();
  return look.BeforeVersion6 && look.VisualStyles;
}

}  // namespace

const std::array<const char*, TskGridEhWnd::kEhColorCount> TskGridEhWnd::EhColorPaths = {
    "EvenRowColor",
    "OddRowColor",
    "GridLineParams.BrightColor",
    "GridLineParams.DataHorzColor",
    "GridLineParams.DataVertColor",
    "GridLineParams.DarkColor",
    "RowDetailPanel.Color",
};

void TskGridEhWnd::SaveStdLook() {
  TskGridWnd::SaveStdLook();
  savedEh_.fill(-1);
  TControl* control = SkinData->HostControl;
  if (control == nullptr) return;
  for (size_t row = 0; row < kEhColorCount; ++row) {
    // Row colours read as "none" are the window's.
    const Integer none = row <= ecOddRow ? static_cast<Integer>(clWindow) : -1;
    if (Integer color = 0; ReadColorPath(control, EhColorPaths[row], color, none)) savedEh_[row] = color;
  }
  // The row colours are the skin's only where the grid shows rows in two colours.
  if (savedEh_[ecEvenRow] == savedEh_[ecOddRow]) savedEh_[ecEvenRow] = savedEh_[ecOddRow] = -1;
  // The flag is recorded only where it could stand out and the grid publishes OptionsEh: 1 when it
  // is set, 0 when not.
  savedFixed3D_ = -1;
  if (Fixed3DStandsOut() && HasPropByName(control, kEhOptions))
    savedFixed3D_ = SetPropHasElement(control, kEhOptions, kFixed3D) ? 1 : 0;
}

void TskGridEhWnd::RestoreStdLook() {
  TskGridWnd::RestoreStdLook();
  TControl* control = SkinData != nullptr ? SkinData->HostControl : nullptr;
  if (control == nullptr || control->ComponentState().Contains(csDestroying)) return;
  for (size_t row = 0; row < kEhColorCount; ++row)
    if (savedEh_[row] != -1) WriteColorPath(control, EhColorPaths[row], savedEh_[row]);
  // Puts dghFixed3D back to the state recorded before skinning.
  if (savedFixed3D_ != -1) ChangeSetPropByName(control, kEhOptions, kFixed3D, savedFixed3D_ == 1);
}

void TskGridEhWnd::SetSkinParams() {
  TskGridWnd::SetSkinParams();
  TControl* control = SkinData->HostControl;
  // Unlike the base class, this does not check that the section is valid; rows absent in savedEh_
  // are still skipped.
  if (Detached() || control == nullptr || SkinManager == nullptr) return;
  const Integer window = SkinManager->GetWindowColor();
  const Integer editFont = SkinManager->GetEditFontColor();
  const Integer global = SkinManager->GetGlobalColor();
  std::array<Integer, kEhColorCount> skin{};
  skin[ecEvenRow] = BlendColors(editFont, window, 0.1);
  skin[ecOddRow] = window;
  skin[ecBright] = BlendColors(0xFFFFFF, window, 0.2);
  skin[ecDataHorz] = BlendColors(editFont, window, 0.2);
  skin[ecDataVert] = BlendColors(editFont, window, 0.2);
  skin[ecDark] = BlendColors(0, global, 0.3);
  skin[ecRowDetail] = global;
  for (size_t row = 0; row < kEhColorCount; ++row)
    if (savedEh_[row] != -1) WriteColorPath(control, EhColorPaths[row], skin[row]);
  // The 3-D fixed cells are turned off while skinned, and only where their state was recorded.
  if (savedFixed3D_ != -1) ChangeSetPropByName(control, kEhOptions, kFixed3D, false);
}

// The grid's message table; what no row handles goes to TskGridWnd.
void TskGridEhWnd::AnswerMessage(TskMessageReply& reply) {
  using E = TskGridEhWnd;
  // The only row is WM_PARENTNOTIFY, handled after TskGridWnd's own handling.
  static constexpr TskRouteEntry<E> kTable[] = {
      {WM_PARENTNOTIFY, Inherited<TskGridWnd, AfterDefault<&E::AfterParentNotify, UnpackParentNotify>>},
  };
  RouteOrInherit<TskGridWnd>(kTable, reply);
}

// A child the grid makes (an editor, a panel) is skinned by the form when foreign controls are.
void TskGridEhWnd::AfterParentNotify(const TskParentNotify& notify) {
  // Only a child's creation counts, and only when the manager's rules include srThirdParty; the
  // parent form is then notified about the grid's host control.
  if (notify.Event == WM_CREATE && !Detached() && SkinManager != nullptr &&
      SkinManager->SkinningRules().Contains(srThirdParty))
    NotifyParentForm(SkinData->HostControl);
}

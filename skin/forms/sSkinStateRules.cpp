/*
 * Holds the rules that decide how skinned controls of a given kind number are painted, and the
 * rules that read a skin section's values. Fixed sets of kind numbers are built once, on first
 * use, from inclusive ranges and are queried with bounds checks. A table gives each listed kind
 * its default section name. The section rules give the paint state index, the background colour
 * with transparency, the flags for background sizes the background follows, and whether a
 * background is plain enough to be filled with one colour.
 */
#include "skin/forms/sSkinStateRules.h"

#include <initializer_list>
#include <utility>
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sPixelRoutines.h"
#include "skin/manager/sSkinLookups.h"

namespace {

using KindRange = std::pair<Integer, Integer>;  // first and last kind, both included

// Both ends of each range are set; for example, {{2, 4}, {7, 7}} sets kinds 2, 3, 4 and 7.
TskKindSet MakeKindSet(std::initializer_list<KindRange> ranges) {
  TskKindSet set;
  for (const auto& [first, last] : ranges)
    for (Integer kind = first; kind <= last; ++kind) set.set(static_cast<size_t>(kind));
  return set;
}

struct DefaultSection {
  KindRange kinds;
  std::string_view section;
};

// The ranges do not overlap, so the first match in DefaultSectionOfKind is the only one; a kind
// outside every range has no default section.
constexpr DefaultSection kDefaultSections[] = {
    {{2, 8}, "EDIT"},        {{10, 10}, "EDIT"},       {{41, 41}, "EDIT"},         {{76, 76}, "EDIT"},
    {{78, 78}, "EDIT"},      {{83, 85}, "EDIT"},       {{96, 96}, "EDIT"},         {{131, 131}, "EDIT"},
    {{140, 140}, "EDIT"},    {{227, 227}, "EDIT"},     {{11, 18}, "COMBOBOX"},     {{81, 82}, "COMBOBOX"},
    {{19, 19}, "BAR"},       {{20, 20}, "BARTITLE"},   {{32, 33}, "CHECKBOX"},     {{152, 152}, "CHECKBOX"},
    {{51, 51}, "PANEL"},     {{59, 59}, "PANEL"},      {{68, 68}, "PANEL"},        {{73, 73}, "PANEL"},
    {{52, 52}, "PANEL_LOW"}, {{58, 58}, "PANEL_LOW"},  {{53, 54}, "TOOLBAR"},      {{60, 60}, "TOOLBAR"},
    {{56, 56}, "DRAGBAR"},   {{57, 57}, "TABSHEET"},   {{74, 74}, "GROUPBOX"},     {{226, 226}, "GROUPBOX"},
    {{75, 75}, "SPLITTER"},  {{92, 92}, "SPEEDBUTTON"}, {{95, 95}, "SPEEDBUTTON"}, {{93, 94}, "BUTTON"},
    {{98, 98}, "TOOLBUTTON"}, {{141, 141}, "PAGECONTROL"}, {{143, 143}, "PAGECONTROL"},
    {{151, 151}, "STATUSBAR"}, {{161, 161}, "GAUGE"},  {{165, 165}, "TRACKBAR"},
};

// A border this wide shows its own pixels, not a plain colour.
constexpr Integer kPlainBorderLimit = 30;
constexpr SmallInt kTextureDrawMode = 10;  // a texture painted over the whole background

}  // namespace

const TskKindSet& EditLikeKinds() {
  // Function-local statics are built on the first call and shared by all later calls.
  static const TskKindSet set = MakeKindSet({{2, 18}, {41, 41}, {76, 84}, {96, 96}, {131, 140}});
  return set;
}

const TskKindSet& NoHotTrackKinds() {
  static const TskKindSet set = MakeKindSet({{19, 19}, {51, 74}, {110, 110}, {141, 161}});
  return set;
}

const TskKindSet& NoGlowKinds() {
  static const TskKindSet set = MakeKindSet({{51, 52}, {54, 54}, {56, 60}, {68, 68}, {73, 74}, {110, 110},
                                             {141, 141}, {143, 143}, {151, 151}, {161, 161}, {226, 226}});
  return set;
}

bool InKindSet(const TskKindSet& set, Integer kind) {
  // Negative kinds or kinds past the set's size give false instead of reading out of range.
  return kind >= 0 && static_cast<size_t>(kind) < set.size() && set.test(static_cast<size_t>(kind));
}

// Kinds 92 to 94 never glow, in addition to the no-glow set; for example, 93 gives false and 95
// gives true.
bool KindShowsGlow(Integer kind) { return !InKindSet(NoGlowKinds(), kind) && (kind < 92 || kind > 94); }

std::string_view DefaultSectionOfKind(Integer kind) {
  for (const DefaultSection& d : kDefaultSections) {
    if (kind >= d.kinds.first && kind <= d.kinds.second) return d.section;
  }
  return {};
}

Integer SectionPaintState(const TsGeneralData& section, Integer state) {
  // Only two paint states exist: any positive state maps to 1, but only when the section has more
  // than one state; for example, state 2 with 3 states gives 1, and state 1 with 1 state gives 0.
  return state > 0 && section.States > 1 ? 1 : 0;
}

Integer SkinnedBgColor(const TsGeneralData& section, Integer state, bool customColor, Integer ownColor,
                       const std::function<Integer()>& parentColor) {
  const TsGenState& props = section.Props[static_cast<size_t>(SectionPaintState(section, state))];
  const Integer t = props.Transparency;
  // Without transparency a custom colour wins over the section's colour; parentColor is called
  // only when transparency is above 0.
  if (t <= 0) return customColor ? ownColor : props.Color;
  const Integer parent = parentColor();
  if (t >= 100) return parent;
  // For example, transparency 40 blends the parent colour with the section colour at 0.4; at 100
  // or more the parent's colour is returned unchanged.
  return BlendColors(parent, props.Color, t / 100.0);
}

SmallInt BackgroundModeOf(const TsGeneralData& section) {
  // Only the normal state counts, and only the first gradient entry decides which size the
  // background follows.
  const TsGenState& normal = section.Props[0];
  SmallInt mode = 0;
  if (normal.ImagePercent != 0) mode |= bmTexture;
  if (normal.GradientPercent != 0 && !normal.GradientArray.empty()) {
    switch (normal.GradientArray.front().Mode) {
      case gmVertical: mode |= bmHeight; break;
      case gmHorizontal: mode |= bmWidth; break;
      case gmTriangles: mode |= bmWidth | bmHeight; break;
      default: break;
    }
  }
  return mode;
}

Integer PlainBackgroundKindOf(const TsGeneralDataArray& sections, const TsMaskArray& masks, Integer sectionIndex,
                              const TskPlainBgContext& context) {
  // Returns 1 for a background that one colour can fill and 0 otherwise; an unknown section counts
  // as plain.
  if (sectionIndex < 0 || sectionIndex >= std::ssize(sections)) return 1;
  const TsGeneralData& section = sections[static_cast<size_t>(sectionIndex)];
  const auto mask = [&](Integer index) -> const TsMaskData* {
    return index >= 0 && index < std::ssize(masks) ? &masks[static_cast<size_t>(index)] : nullptr;
  };
  if (const TsMaskData* border = mask(section.BorderMask)) {
    if ((border->DrawFlags & mdPaintCentre) != 0) return 0;
    // For example, left and right border widths of 16 each make 32, above the limit of 30, so the
    // background is not plain.
    if (MaskLeftWidth(*border) + MaskRightWidth(*border) > kPlainBorderLimit) return 0;
    if (MaskTopHeight(*border) + MaskBottomHeight(*border) > kPlainBorderLimit) return 0;
  }
  const TsGenState& normal = section.Props[0];
  if (normal.Transparency == 100) {
    const TsMaskData* texture = mask(section.TextureIndex);
    if (texture != nullptr && texture->DrawFlags == kTextureDrawMode) return 0;
    // A fully transparent section takes its parent's answer, or 0 when no ParentState is given.
    return context.ParentState ? context.ParentState() : 0;
  }
  if (normal.Transparency != 0 || normal.ImagePercent != 0 || normal.GradientPercent != 0) return 0;
  if (context.FormPaintsItself) return 0;
  // Any valid corner image rules out the plain fill.
  for (Integer corner : {section.ImgTopLeft, section.ImgTopRight, section.ImgBottomLeft, section.ImgBottomRight}) {
    if (mask(corner) != nullptr) return 0;
  }
  return 1;
}

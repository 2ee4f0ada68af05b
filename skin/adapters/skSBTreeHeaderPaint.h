// The owner-draw events of a virtual tree's header, the contract through which the tree adapter paints
// a vendor tree's header from the skin. The adapter finds the events by name on the control
// ("OnHeaderDrawQueryElements", "OnAdvancedHeaderDraw"), so a tree that publishes them with these
// types gets its header items painted: per item the tree first asks which elements the handler paints,
// then calls the painter for the background and again for the rest. The column of an item is read by
// name too: its "Text" and its "Options" (with "coWrapCaption").
#pragma once
#include <functional>
#include "vcl/gui/Geometry.h"
#include "vcl/gui/Win.h"
#include "vcl/rtl/SysTypes.h"

class TObject;

// The elements of a header item.
enum : Integer {
  hpeBackground = 0x01,
  hpeCaption = 0x02,      // the text, one line or wrapped as the column's options say
  hpeHeaderGlyph = 0x04,  // the column's image: the tree's own
  hpeSortGlyph = 0x08,
  hpeText = 0x10,         // the text as the section draws it, for a painter not asked for the caption
};

struct TskHeaderPaintInfo {
  HDC TargetDC = nullptr;
  TRect PaintRectangle;       // in the target's coordinates
  TObject* Column = nullptr;  // nil for the area right of the last column
  bool IsHoverIndex = false;  // the mouse is over the column
  bool IsDownIndex = false;   // the column is pressed
  bool ShowSortGlyph = false;
  TPoint SortGlyphPos;        // the glyph's left-top in the target's coordinates
};

using TskHeaderPaintEvent = std::function<void(TObject* sender, TskHeaderPaintInfo& info, Integer elements)>;
using TskHeaderQueryElementsEvent = std::function<void(TObject* sender, TskHeaderPaintInfo& info, Integer& elements)>;

// The edit-family adapters of trees: TskTreeViewWnd for the system's tree views ("SysTreeView32"),
// whose background takes the section's colour (the window colour in dialog mode) and gets the window
// colour back when the skin goes; and TskVirtualTreeViewWnd for another vendor's virtual tree, whose
// colours it reaches by published property names ("VETColors", "PaintInfoColumn", "Header") and whose
// header it paints from the skin through the tree's owner-draw events (skSBTreeHeaderPaint.h), hooked
// by name while the skin is on.
#pragma once
#include <array>
#include <memory>
#include "skin/adapters/skSBEditWnd.h"
#include "skin/adapters/skSBTreeHeaderPaint.h"

class TskTreeViewWnd : public TskEditWnd {
 public:
  using TskEditWnd::TskEditWnd;
  void RestoreStdLook() override;
  void SetSkinParams() override;
  void AnswerMessage(TskMessageReply& reply) override;
  // The background colour the adapter gives the tree.
  TColor TreeColor() const { return treeColor_; }

 private:
  // The rows of the message table (AnswerMessage).
  void OnEraseBkgnd(const TskDCArgs& erase, TskMessageReply& reply);
  void AfterLButtonUp();
  TColor treeColor_ = clNone;
};

class TskVirtualTreeViewWnd : public TskEditWnd {
 public:
  using TskEditWnd::TskEditWnd;
  ~TskVirtualTreeViewWnd() override { *self_ = nullptr; }
  void SaveStdLook() override;
  void RestoreStdLook() override;
  void SetSkinParams() override;
  void AnswerMessage(TskMessageReply& reply) override;
  bool DropsTheme() const override { return false; }

  // The colours of "VETColors" the adapter sets to the section's font colour.
  static const std::array<const char*, 3> TextColorPaths;
  // The event names of the header's owner drawing.
  static constexpr const char* kHeaderDrawEvent = "OnAdvancedHeaderDraw";
  static constexpr const char* kHeaderQueryEvent = "OnHeaderDrawQueryElements";

  // The handlers the adapter gives the tree's header events.
  // Which elements the adapter paints: background, caption, sort glyph and text.
  void QueryHeaderElements(Integer& elements) const { elements = kSkinnedHeaderElements; }
  // One header item: the background from the column header's section in the column's state, or the
  // text and the sort glyph over what the target holds. Nothing while scrolling or unskinned.
  void PaintHeader(TskHeaderPaintInfo& info, Integer elements);
  static constexpr Integer kSkinnedHeaderElements = hpeBackground | hpeCaption | hpeSortGlyph | hpeText;

 private:
  // The adapter as its handlers reach it: nil once it is gone, so that a handler the tree kept (its
  // events are not given back when the adapters are freed in bulk) does nothing.
  using TSelf = std::shared_ptr<TskVirtualTreeViewWnd*>;
  // The callables the adapter puts into the events: of their own types, so that the adapter knows its
  // handlers again when it takes them out.
  struct THeaderPainter {
    TSelf self;
    void operator()(TObject*, TskHeaderPaintInfo& info, Integer elements) const {
      if (*self != nullptr) (*self)->PaintHeader(info, elements);
    }
  };
  struct THeaderQuery {
    TSelf self;
    void operator()(TObject*, TskHeaderPaintInfo&, Integer& elements) const {
      if (*self != nullptr) (*self)->QueryHeaderElements(elements);
    }
  };
  TSelf self_ = std::make_shared<TskVirtualTreeViewWnd*>(this);
  // The header events take the adapter's handlers where the tree has none, and the header draws
  // through them; unhooking takes out only the adapter's own.
  void HookHeaderDraw(TControl* control);
  void UnhookHeaderDraw(TControl* control);

  void NCPaint(TskMessageReply& reply);
  // WM_PRINT: the tree's own printing moved past the frame (and its visible header), then the frame
  // and the bars.
  void Print(const TskDCArgs& print, TskMessageReply& reply);
  // The rows of the message table (AnswerMessage). A reply's default is the tree's own procedure.
  bool OnNCPaint(TskMessageReply& reply);
  bool OnHScroll(const TskScroll& scroll);
  bool OnVScroll(const TskScroll& scroll);
  bool TakeThumbTrack(int bar, const TskScroll& scroll);
  bool OnPrint(const TskDCArgs& print, TskMessageReply& reply);
  std::array<Integer, 3> savedTextColors_{-1, -1, -1};
  bool headerOwnerDraw_ = false;
};

// TskToolBarWnd: the adapter of a system tool bar ("ToolbarWindow32") that no class-library control
// wraps, as in the system's dialogs. The bar is painted from its section over the parent's background;
// every button from "TOOLBUTTON" in its state (disabled 0, pressed 2, under the cursor 1, else 0) with
// its image, its drop-down arrow and its caption (two lines when the words do not fit the button's
// width), a disabled one faded towards the bar; a separator shows the "DIVIDER" section.
#pragma once
#include "skin/adapters/skSBMainWnd.h"

class TBitmap;

class TskToolBarWnd : public TskMainWnd {
 public:
  using TskMainWnd::TskMainWnd;
  void AnswerMessage(TskMessageReply& reply) override;
  // The buttons over the cached bar into the message's DC, else (nil) into the window's client DC.
  void PaintButtons(const TskDCArgs& paint);

 private:
  void UpdateCache();
  bool IsUpdating() const;
  void DrawToolButton(Integer index, const TRect& rect, TBitmap& target);
  void DrawCaption(TBitmap& bitmap, const AnsiString& text, const TRect& rect, Integer state);
  void PaintBorder();
  // The rows of the message table (AnswerMessage). A reply named inherited has TskMainWnd's handling as its
  // default.
  bool OnPaint(const TskDCArgs& paint, TskMessageReply& reply);
  void OnNCPaint(TskMessageReply& reply);
  void OnResized(TskMessageReply& inherited);
  bool OnSkinCommand(const TskSkinRequest& request, TskMessageReply& reply);
  Integer borderOffset_ = 0;
};

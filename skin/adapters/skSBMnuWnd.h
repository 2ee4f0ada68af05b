// TskMnuWnd: the adapter of a popup-menu window (class "#32768"), made by the thread hook when the
// window is created. The skinned menus paint the items; the adapter paints the popup's background and
// frame from the skin and gives the popup the skin's opacity (MenuSupport.AlphaBlend).
// A popup the skinned menus took over (one they measured or painted) is kept fully transparent from the
// moment it is shown until its first frame paint or erase, so the system's own look never flashes.
#pragma once
#include "skin/adapters/skSBScrollWnd.h"

class TskMnuWnd : public TskScrollWnd {
 public:
  using TskScrollWnd::TskScrollWnd;
  void AnswerMessage(TskMessageReply& reply) override;
  bool IsMenuAdapter() const override { return true; }
  // Paints the skin's section and border mask into the cache when its background is marked changed.
  virtual void PrepareCache();

  // The popup has had its first frame paint (its opacity is set).
  bool Shown = false;
  // The skinned menus applied the popup's border region since the last erase (skin commands 14, 8).
  bool BorderApplied = false;

 private:
  void Destroyed(TskMessageReply& reply);
  // WM_ERASEBKGND into the DC given (nil: the window's client DC).
  void Erase(HDC given, TskMessageReply& reply);
  // WM_WINDOWPOSCHANGING after the inherited handling: a popup about to show starts transparent.
  void AfterPositionChanging(const WINDOWPOS* pos);
  void PaintFrame();
  // The skin's opacity from the first paint on: opaque windows lose WS_EX_LAYERED.
  void ApplyAlpha();
  void SkinCommand(const TskSkinRequest& request, TskMessageReply& reply);
  // The rows of the message tables (AnswerMessage). A reply named inherited has TskScrollWnd's handling as
  // its default.
  void OnErase(const TskDCArgs& erase, TskMessageReply& reply);
  void OnPositionChanging(WINDOWPOS* pos, TskMessageReply& inherited);
  void OnNCPaint();
  bool settingLayered_ = false;
};

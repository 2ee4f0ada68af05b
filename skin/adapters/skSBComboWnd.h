// The combo-box adapters of the edit family. TskComboBoxWnd paints a combo box's frame and its
// drop-down button ("COMBOBTN", pressed while the list is open, with the "GLYPHMASK" of "COMBOBOX")
// from the skin, and gives the combo's list an adapter of its own, TskComboListWnd, the first time the
// list asks for its colours (WM_CTLCOLORLISTBOX). The list gets a one-pixel frame, skinned scroll bars
// and the section's colours; the combo answers the list's colour requests with one brush per colour,
// kept until the skin changes or the adapter goes. TskWWComboBoxWnd serves another vendor's combo
// box whose list is a child list box of the control.
#pragma once
#include "skin/adapters/skSBEditWnd.h"

class TskComboListWnd;
class TCustomListBox;

class TskComboBoxWnd : public TskEditWnd {
 public:
  // section: "COMBOBOX" when empty.
  TskComboBoxWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager, TsCommonData* data);
  ~TskComboBoxWnd() override;
  void AnswerMessage(TskMessageReply& reply) override;

  // The drop-down button in window coordinates (0 wide for a combo without one).
  virtual TRect ButtonRect();
  // The button into the DC (window coordinates), from the cache.
  void PaintButton(HDC dc);
  void PaintButtonToWindow();
  // 0 normal, 1 hot or focused, 2 while the list is open.
  Integer ButtonState();
  HWND ListWindow() const { return listWindow_; }
  TskComboListWnd* ListAdapter() const { return listAdapter_; }
  // The brush the list's colour requests are answered with (nil before the first).
  HBRUSH ListBrush() const { return listBrush_; }

 protected:
  bool IsSimple() const;
  // The text a drop-down list shows, for printing.
  void PaintText();
  // The frame of a simple combo (its edit part only) into the cache.
  void PaintSimpleFrame();

 private:
  // The rows of the message table (AnswerMessage). A reply named inherited has the edit adapter's handling
  // as its default.
  bool OnSkinCommand(const TskSkinRequest& request, TskMessageReply& inherited);
  void OnFocusChanged(TskMessageReply& reply);
  void OnPaint(const TskDCArgs& paint, TskMessageReply& reply);
  void OnDrawItem(TskMessageReply& reply);
  void AfterNCCalcSize();
  bool OnCommand(const TskCommand& command, TskMessageReply& inherited);
  // CBN_CLOSEUP: the button is painted up again.
  bool OnCloseUp(const TskCommand& command, TskMessageReply& inherited);
  void OnPrint(const TskDCArgs& print);
  bool OnMouseEnter(TskMessageReply& inherited);
  bool OnMouseLeave(TskMessageReply& inherited);
  // WM_CTLCOLORLISTBOX.
  void ColorListBox(const TskCtlColor& color, TskMessageReply& inherited);
  void ReleaseList();
  void DeleteListBrush();
  HWND listWindow_ = nullptr;
  TskComboListWnd* listAdapter_ = nullptr;  // owned
  bool listOpening_ = false;
  HBRUSH listBrush_ = nullptr;
  COLORREF listBrushColor_ = 0;
  bool mouseAbove_ = false;
};

class TskComboListWnd : public TskEditWnd {
 public:
  TskComboListWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager, TsCommonData* data,
                  bool simple = false);
  ~TskComboListWnd() override;
  // Makes the adapter of a combo's list; a drop-down list has its frame calculated again.
  static TskComboListWnd* CreateForCombo(HWND list, bool simple, bool hasItems, const AnsiString& section,
                                         TsSkinManager* manager);
  void AnswerMessage(TskMessageReply& reply) override;
  bool DropsTheme() const override;
  bool Simple() const { return simple_; }
  bool Tracking() const { return tracking_; }

 private:
  // The rows of the message table (AnswerMessage).
  bool OnEraseBkgnd(const TskDCArgs& erase, TskMessageReply& reply);
  bool OnNCPaint(TskMessageReply& reply);
  bool OnLButtonUp(const TskClientMouse& mouse, TskMessageReply& reply);
  bool OnPrint(const TskDCArgs& print, TskMessageReply& reply);
  bool OnStartTrack();
  bool OnEndTrack();
  void AfterWindowPosChanged();

  void PaintListFrame();
  void NCPaint(TskMessageReply& reply);
  void PaintStripBelow();
  void NCButtonDownOnList(TPoint screen, TskMessageReply& reply);
  // Ends the press on a bar at a client point; the hit-test code of the point.
  LRESULT EndPressOnBar(TPoint client);
  void Print(HDC dc, TskMessageReply& reply);
  bool simple_ = false;
  bool tracking_ = false;
  bool repaint_ = false;
};

class TskWWComboBoxWnd : public TskComboBoxWnd {
 public:
  // The control's window is adapted; a TCustomComboBox of Style csSimple has no button.
  TskWWComboBoxWnd(TWinControl* control, bool repaint, const AnsiString& section, TsSkinManager* manager,
                   TsCommonData* data);
  ~TskWWComboBoxWnd() override;
  void AnswerMessage(TskMessageReply& reply) override;
  TRect ButtonRect() override;
  TCustomListBox* ListBox() const { return listBox_; }
  TskMainWnd* ListBoxAdapter() const { return listBoxAdapter_; }

 private:
  void AfterParentNotify(const TskParentNotify& notify);
  TCustomListBox* listBox_ = nullptr;  // the control's child
  TskMainWnd* listBoxAdapter_ = nullptr;
  TsCommonData* listBoxData_ = nullptr;  // owned
  bool showButton_ = true;
};

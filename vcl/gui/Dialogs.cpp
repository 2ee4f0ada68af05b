/*
 * Builds and shows the standard modal dialogs: a message box, a message dialog with chosen
 * buttons, an exception box and a one-line input query, all on forms laid out in code from a few
 * fixed metrics. Each public entry point first checks its process-wide hook and, when one is set,
 * hands the call to it instead of opening a window; the Set...Hook functions swap in a new hook
 * and return the old one so the caller can put it back. CreateMessageDialog measures the text and
 * sizes the form around the icon, the text and a centred button row. It returns a form that is not
 * yet shown and that the caller owns; ShowMessageForm runs such a form modally and deletes it.
 */
#include "vcl/gui/Dialogs.h"

#include <algorithm>
#include <memory>

#include "vcl/gui/Application.h"
#include "vcl/gui/Button.h"
#include "vcl/gui/Clipbrd.h"
#include "vcl/gui/Edit.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/Label.h"
#include "vcl/gui/Screen.h"
#include "vcl/rtl/TextConv.h"

namespace {

// Layout metrics in pixels, shared by the message form and the input form.
constexpr Integer kMargin = 12;
constexpr Integer kButtonWidth = 75;
constexpr Integer kButtonHeight = 25;
constexpr Integer kButtonGap = 8;
constexpr Integer kIconSize = 32;

// Each hook lives in a function-local static, so it exists at first use whatever the order of
// static initialisation. A hook that tests false means none is set.
TShowMessageHook& ShowMessageHook() {
  static TShowMessageHook hook;
  return hook;
}
TMessageDlgHook& MessageDlgHook() {
  static TMessageDlgHook hook;
  return hook;
}
TInputQueryHook& InputQueryHook() {
  static TInputQueryHook hook;
  return hook;
}
TExceptionBoxHook& ExceptionBoxHook() {
  static TExceptionBoxHook hook;
  return hook;
}

// Indexed by TMsgDlgBtn value, in the same order as kNames and the button loops from mbYes to
// mbHelp. The Help button gets mrNone, so pressing it sets no modal result.
const TModalResult kButtonResults[] = {mrYes,    mrNo,     mrOk,      mrCancel,   mrAbort, mrRetry,
                                       mrIgnore, mrAll,    mrNoToAll, mrYesToAll, mrNone};

// The text's size when wrapped at maxWidth, in the font of the form.
SIZE MeasureText(TFont& font, const AnsiString& text, Integer maxWidth) {
  // The text is measured as UTF-16 with DrawTextW. DT_CALCRECT only fills r with the extent of the
  // text wrapped at maxWidth and draws nothing. DT_NOPREFIX counts '&' as text, as the label shows
  // it with ShowAccelChar off.
  const WideString w = Cp1250ToUtf16(text);
  HDC dc = GetDC(nullptr);
  // SaveDC and RestoreDC put the screen DC's own font back before the DC is released.
  const int saved = SaveDC(dc);
  SelectObject(dc, font.Handle());
  RECT r{0, 0, maxWidth, 0};
  DrawTextW(dc, reinterpret_cast<const wchar_t*>(w.c_str()), static_cast<int>(w.size()), &r,
            DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  RestoreDC(dc, saved);
  ReleaseDC(nullptr, dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// The form of MessageDlg, ShowMessage and the exception box: an icon for the dialog type, the text,
// and a centred row of buttons.
class TMessageForm : public TForm {
 public:
  TMessageForm(TComponent* owner, TMsgDlgType type, const AnsiString& text) : TForm(owner), type_(type), text_(text) {
    // KeyPreview lets the form see Ctrl+C before the focused button does.
    SetKeyPreview(true);
    // The icon is the form's own painting (its paint event), which a skin that paints the client
    // draws over its background as well.
    OnPaint = [this](TObject*) { PaintIcon(); };
  }

 protected:
  void KeyDown(Word& key, TShiftState shift) override {
    TForm::KeyDown(key, shift);
    // Alt is excluded because Ctrl+Alt is how Windows reports AltGr. Setting key to 0 keeps the
    // keystroke from going further.
    if (key == 'C' && shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
      CopyToClipboard();
      key = 0;
    }
  }

 private:
  // Only four types have an icon; any other type draws none. The layout reserves icon space for
  // every type except mtCustom.
  void PaintIcon() {
    const wchar_t* id = nullptr;
    switch (type_) {
      case mtWarning: id = IDI_WARNING; break;
      case mtError: id = IDI_ERROR; break;
      case mtInformation: id = IDI_INFORMATION; break;
      case mtConfirmation: id = IDI_QUESTION; break;
      default: break;
    }
    if (id != nullptr)
      DrawIconEx(Canvas().Handle(), kMargin, kMargin, LoadIconW(nullptr, id), kIconSize, kIconSize, 0, nullptr,
                 DI_NORMAL);
  }

  // The system message box's layout of the copy: caption, text and the buttons' captions between lines.
  void CopyToClipboard() {
    // Buttons are found among the form's components in creation order, which is their
    // left-to-right order in the row. Their '&' accelerator marks are removed from the copied
    // captions.
    const AnsiString line = "---------------------------\r\n";
    AnsiString buttons;
    for (int i = 0; i < ComponentCount(); ++i) {
      if (auto* button = dynamic_cast<TButton*>(Components(i))) {
        AnsiString caption = button->Caption();
        std::erase(caption, '&');
        buttons += caption + "   ";
      }
    }
    Clipboard().SetAsText(line + Caption() + "\r\n" + line + text_ + "\r\n" + line + buttons + "\r\n" + line);
  }

  // type_ chooses the icon at each paint; text_ is the unwrapped message, used for the copy.
  TMsgDlgType type_;
  AnsiString text_;
};

// The form of InputQuery: prompt, edit line, OK and Cancel.
class TInputQueryForm : public TForm {
 public:
  using TForm::TForm;
};

// Uses the overload with a default button only when one is given. A caption, when given, replaces
// the one chosen by type. The form is deleted when ShowModal returns, and its modal result is
// returned.
Integer ShowMessageForm(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons, const AnsiString* caption,
                        const TMsgDlgBtn* defaultButton = nullptr) {
  std::unique_ptr<TForm> form(defaultButton != nullptr ? CreateMessageDialog(text, type, buttons, *defaultButton)
                                                       : CreateMessageDialog(text, type, buttons));
  if (caption != nullptr) form->SetCaption(*caption);
  return form->ShowModal();
}

}  // namespace

// Each type has a fixed caption; mtCustom and any other type fall back to the application title,
// or to an empty string when there is no Application.
AnsiString MsgDlgCaption(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return Utf8ToCp1250("Figyelmeztetés");
    case mtError: return Utf8ToCp1250("Hiba");
    case mtInformation: return Utf8ToCp1250("Információ");
    case mtConfirmation: return Utf8ToCp1250("Megerősítés");
    default: return Application != nullptr ? Application->Title() : AnsiString();
  }
}

AnsiString MsgDlgButtonCaption(TMsgDlgBtn button) {
  // Indexed by TMsgDlgBtn value; '&' marks the accelerator. The source strings are UTF-8 and are
  // converted to the Windows-1250 used by the controls.
  static const char* const kCaptions[] = {"&Igen",     "&Nem",  "OK",           "Mégse",         "&Megszakítás", "Ú&jra",
                                          "&Kihagyás", "&Mind", "Egyiket s&em", "Igen, mi&ndet", "&Súgó"};
  return Utf8ToCp1250(kCaptions[button]);
}

TForm* CreateMessageDialog(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  // An empty set gets OK. The default button is OK if present, else Yes, else Retry. For example,
  // {mbYes, mbNo} gives mbYes. For {mbCancel}, mbRetry matches no button in the row, so no button
  // becomes default.
  if (buttons.Empty()) buttons.Include(mbOK);
  return CreateMessageDialog(text, type, buttons,
                             buttons.Contains(mbOK) ? mbOK : buttons.Contains(mbYes) ? mbYes : mbRetry);
}

TForm* CreateMessageDialog(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) {
  // Repeated here because this overload can be called directly.
  if (buttons.Empty()) buttons.Include(mbOK);
  // The unique_ptr deletes the half-built form if any step throws. The form has no owner, and
  // release at the end hands it to the caller.
  std::unique_ptr<TMessageForm> form(New<TMessageForm>(nullptr, type, text));
  form->SetBorderStyle(bsDialog);
  form->SetPosition(poScreenCenter);
  form->SetCaption(MsgDlgCaption(type));

  // Text wraps at half the screen width, never below 200, with 800 assumed when there is no
  // Screen. For example, 1920 gives 960 and 300 gives 200.
  const Integer maxTextWidth = std::max<Integer>(200, (Screen != nullptr ? Screen->Width() : 800) / 2);
  const SIZE textSize = MeasureText(form->Font(), text, maxTextWidth);
  const bool hasIcon = type != mtCustom;
  const Integer textLeft = hasIcon ? kMargin + kIconSize + kMargin : kMargin;
  // The content is as tall as the taller of the text and the icon, and the label is centred in it
  // vertically. A 13-pixel line beside the icon gets top 12 + (32 - 13) / 2 = 21.
  const Integer contentHeight = std::max<Integer>(textSize.cy, hasIcon ? kIconSize : 0);

  auto* label = New<TLabel>(form.get());
  label->SetName("Message");
  label->SetShowAccelChar(false);
  label->SetAutoSize(false);
  label->SetWordWrap(true);
  label->SetBounds(textLeft, kMargin + (contentHeight - textSize.cy) / 2, textSize.cx, textSize.cy);
  label->SetCaption(text);
  label->SetParent(form.get());

  int count = 0;
  for (int b = mbYes; b <= mbHelp; ++b) count += buttons.Contains(static_cast<TMsgDlgBtn>(b)) ? 1 : 0;
  // Never zero buttons here, since an empty set became {mbOK}. For example, two buttons give 2*75
  // + 8 = 158.
  const Integer rowWidth = count * kButtonWidth + (count - 1) * kButtonGap;
  // The form is as wide as the wider of the text block and the button row. For example, text 100
  // wide with an icon gives 12+32+12+100+12 = 168, while two buttons give 158+24 = 182, so the
  // form is 182 wide.
  const Integer clientWidth = std::max<Integer>(textLeft + textSize.cx + kMargin, rowWidth + 2 * kMargin);
  const Integer buttonTop = kMargin + contentHeight + 16;
  form->SetClientSize(clientWidth, buttonTop + kButtonHeight + kMargin);

  // The Esc button is Cancel, else No, else OK. If none of these is in the set, no button gets it.
  const TMsgDlgBtn cancelButton = buttons.Contains(mbCancel) ? mbCancel : buttons.Contains(mbNo) ? mbNo : mbOK;
  // The starting x centres the row; buttons are then placed in enum order, kButtonWidth plus
  // kButtonGap apart.
  Integer x = (clientWidth - rowWidth) / 2;
  for (int b = mbYes; b <= mbHelp; ++b) {
    const auto kind = static_cast<TMsgDlgBtn>(b);
    if (!buttons.Contains(kind)) continue;
    auto* button = New<TButton>(form.get());
    static const char* const kNames[] = {"Yes", "No",       "OK",       "Cancel", "Abort", "Retry",
                                         "Ignore", "All", "NoToAll", "YesToAll", "Help"};
    button->SetName(kNames[b]);
    button->SetCaption(MsgDlgButtonCaption(kind));
    button->SetModalResult(kButtonResults[b]);
    button->SetBounds(x, buttonTop, kButtonWidth, kButtonHeight);
    button->SetParent(form.get());
    if (kind == defaultButton) {
      button->SetDefault(true);
      // The default button also takes the focus when the form opens.
      form->SetActiveControl(button);
    }
    if (kind == cancelButton) button->SetCancel(true);
    x += kButtonWidth + kButtonGap;
  }
  return form.release();
}

// ---- the dialogs ----

void ShowMessage(const AnsiString& text) {
  // With a hook set, no form is built at all.
  if (ShowMessageHook()) {
    ShowMessageHook()(text);
    return;
  }
  // mtCustom gives no icon and the application title as the caption.
  ShowMessageForm(text, mtCustom, TMsgDlgButtons{mbOK}, nullptr);
}

Integer MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons, Integer helpContext) {
  if (MessageDlgHook()) return MessageDlgHook()(text, type, buttons, helpContext);
  return ShowMessageForm(text, type, buttons, nullptr);
}

Integer MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons, Integer helpContext,
                   TMsgDlgBtn defaultButton) {
  // The hook's signature has no default button, so defaultButton reaches only the built-in form.
  if (MessageDlgHook()) return MessageDlgHook()(text, type, buttons, helpContext);
  return ShowMessageForm(text, type, buttons, nullptr, &defaultButton);
}

void ShowExceptionBox(const AnsiString& message, const AnsiString& caption) {
  if (ExceptionBoxHook()) {
    ExceptionBoxHook()(message, caption);
    return;
  }
  // The given caption replaces the caption used for mtError.
  ShowMessageForm(message, mtError, TMsgDlgButtons{mbOK}, &caption);
}

bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value) {
  if (InputQueryHook()) return InputQueryHook()(caption, prompt, value);

  std::unique_ptr<TInputQueryForm> form(New<TInputQueryForm>(nullptr));
  form->SetBorderStyle(bsDialog);
  form->SetPosition(poScreenCenter);
  form->SetCaption(caption);
  // Fixed client width. The label is 13 pixels high and the edit 21; each control is placed below
  // the one before it.
  constexpr Integer kWidth = 300;

  auto* label = New<TLabel>(form.get());
  label->SetName("Prompt");
  label->SetBounds(kMargin, kMargin, kWidth - 2 * kMargin, 13);
  label->SetCaption(prompt);
  label->SetParent(form.get());

  auto* edit = New<TEdit>(form.get());
  edit->SetName("Value");
  edit->SetBounds(kMargin, label->Top() + label->Height() + 6, kWidth - 2 * kMargin, 21);
  edit->SetText(value);
  edit->SetParent(form.get());

  const Integer buttonTop = edit->Top() + edit->Height() + 14;
  // Centres the two buttons: (300 - 158) / 2 = 71.
  const Integer rowLeft = (kWidth - (2 * kButtonWidth + kButtonGap)) / 2;
  auto* ok = New<TButton>(form.get());
  ok->SetName("OK");
  ok->SetCaption(MsgDlgButtonCaption(mbOK));
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  ok->SetBounds(rowLeft, buttonTop, kButtonWidth, kButtonHeight);
  ok->SetParent(form.get());
  auto* cancel = New<TButton>(form.get());
  cancel->SetName("Cancel");
  cancel->SetCaption(MsgDlgButtonCaption(mbCancel));
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  cancel->SetBounds(rowLeft + kButtonWidth + kButtonGap, buttonTop, kButtonWidth, kButtonHeight);
  cancel->SetParent(form.get());

  form->SetClientSize(kWidth, buttonTop + kButtonHeight + kMargin);
  form->SetActiveControl(edit);
  // Selects the starting text when the form is shown, so typing replaces it.
  form->OnShow = [edit](TObject*) { edit->SelectAll(); };
  // value is written only on OK. Cancel, Esc or closing the form leave it as it was.
  if (form->ShowModal() != mrOk) return false;
  value = edit->Text();
  return true;
}

// When the query is cancelled, value still holds defaultValue, which is then returned.
AnsiString InputBox(const AnsiString& caption, const AnsiString& prompt, const AnsiString& defaultValue) {
  AnsiString value = defaultValue;
  InputQuery(caption, prompt, value);
  return value;
}

// ---- hooks ----

TShowMessageHook SetShowMessageHook(TShowMessageHook hook) { return std::exchange(ShowMessageHook(), std::move(hook)); }
// std::exchange stores the new hook and returns the previous one; an empty hook brings back the
// built-in dialog.
TMessageDlgHook SetMessageDlgHook(TMessageDlgHook hook) { return std::exchange(MessageDlgHook(), std::move(hook)); }
TInputQueryHook SetInputQueryHook(TInputQueryHook hook) { return std::exchange(InputQueryHook(), std::move(hook)); }
TExceptionBoxHook SetExceptionBoxHook(TExceptionBoxHook hook) {
  return std::exchange(ExceptionBoxHook(), std::move(hook));
}

// The skin command message decoded once: the command, its switch and its argument, which each command
// reads as its own kind (the sending manager, a record to fill, a DC, a flag, a scroll code). The
// receivers' switches take this in place of the message's parameters.
#pragma once
#include "skin/manager/sBgRecords.h"
#include "skin/manager/sMessages.h"
#include "vcl/gui/Messages.h"

class TsSkinManager;

struct TskSkinRequest {
  Word Command = 0;
  // The switch of scSetUpdating, scSetUrgentPainting and scUpdateChildren: exactly 1 turns it on.
  bool On = false;
  // The argument as it came: what a receiver hands on unchanged to another window.
  LPARAM Argument = 0;

  // scNewSkin, scRemoveSkin, scRefresh...: whether this manager sent the command. Compared as sent, so
  // a receiver without a manager takes a command that names none as its own.
  bool SentBy(const TsSkinManager* manager) const;
  // scSetSkinSection and scGetSkinIndex: the section record (nil when none came).
  TskSectionInfo* Section() const;
  // scFillBgRequest: the request to answer (nil when none came).
  TskBgRequest* BgRequest() const;
  // scPrintMode: the DC to print into; nil leaves print mode.
  HDC PrintTarget() const;
  // scControlAdded: the control's address (nil: every control). Compared with the controls there are,
  // never followed: the control may be gone when the command arrives.
  const void* Address() const;
  // scTitleChanged (the background changed too) and scGetSkinState (compute again first): a 1.
  bool Flag() const { return Argument == 1; }
  // scScrollBegin and scScrollEnd: the SB_ code in the low word.
  Word ScrollCode() const;
};

TskSkinRequest UnpackSkinRequest(const TMessage& message);
// The other way: the command as a message to send on (the switch 1 when on, 0 when off).
TMessage PackSkinRequest(const TskSkinRequest& request);

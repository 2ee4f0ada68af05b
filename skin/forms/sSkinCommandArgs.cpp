// The skin command's argument read the one way its command packs it: pointers whole, words unsigned.
#include "skin/forms/sSkinCommandArgs.h"

// Any switch value other than 1 reads as off, so a switch of 2 unpacks to On false and packs back
// as 0.
TskSkinRequest UnpackSkinRequest(const TMessage& message) {
  return {SkinCommandOf(message.WParam), SkinSwitchOf(message.WParam) == 1, message.LParam};
}

TMessage PackSkinRequest(const TskSkinRequest& request) {
  // The result field starts at 0, and the argument goes through unchanged.
  return TMessage{SkinCommandMessage, SkinCommandWParam(request.Command, request.On ? 1 : 0), request.Argument, 0};
}

bool TskSkinRequest::SentBy(const TsSkinManager* manager) const {
  return Argument == reinterpret_cast<LPARAM>(manager);
}

TskSectionInfo* TskSkinRequest::Section() const { return reinterpret_cast<TskSectionInfo*>(Argument); }

TskBgRequest* TskSkinRequest::BgRequest() const { return reinterpret_cast<TskBgRequest*>(Argument); }

const void* TskSkinRequest::Address() const { return reinterpret_cast<const void*>(Argument); }

HDC TskSkinRequest::PrintTarget() const { return reinterpret_cast<HDC>(Argument); }

// Only the low 16 bits count: an argument of 0x00050008 gives code 8, and the high word is
// dropped.
Word TskSkinRequest::ScrollCode() const { return LOWORD(Argument); }

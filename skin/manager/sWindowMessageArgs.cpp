// The decoders of the families the manager reads: pointers whole, sizes as the two unsigned words.
#include "skin/manager/sWindowMessageArgs.h"

LRESULT SendOnTo(HWND window, const TMessage& message) {
  return SendMessageW(window, message.Msg, message.WParam, message.LParam);
}

WINDOWPOS* UnpackWindowPos(const TMessage& message) { return reinterpret_cast<WINDOWPOS*>(message.LParam); }

TskCopyData UnpackCopyData(const TMessage& message) {
  return {reinterpret_cast<HWND>(message.WParam), reinterpret_cast<const COPYDATASTRUCT*>(message.LParam)};
}

TskThumbnailSize UnpackThumbnailSize(const TMessage& message) {
  return {HIWORD(message.LParam), LOWORD(message.LParam)};
}

TskSysCommand UnpackSysCommand(const TMessage& message) {
  return {message.WParam, message.WParam & 0xFFF0, message.LParam};
}

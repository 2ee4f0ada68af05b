// The window messages that the manager's own hook reads, decoded once into typed arguments. They sit
// on the lowest floor so that the forms' and the adapters' tables (skin/forms/sMessageArgs.h) decode
// the same families through the same functions.
#pragma once
#include "vcl/gui/Messages.h"

// The message sent on to another window as it stands; the receiver's answer.
LRESULT SendOnTo(HWND window, const TMessage& message);

// WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED: the position (nil only in a broken message).
WINDOWPOS* UnpackWindowPos(const TMessage& message);

// WM_COPYDATA: the sending window and the block (nil when none came). The skin editor puts a tag in
// place of the sender.
struct TskCopyData {
  HWND Sender = nullptr;
  const COPYDATASTRUCT* Data = nullptr;
};
TskCopyData UnpackCopyData(const TMessage& message);

// The system's request for a thumbnail of the given size (WM_DWMSENDICONICTHUMBNAIL).
struct TskThumbnailSize {
  Integer Width = 0, Height = 0;
};
TskThumbnailSize UnpackThumbnailSize(const TMessage& message);

// WM_SYSCOMMAND: the command with the system's low four bits (SC_MOVE + HTCAPTION is the drag move),
// the command alone, and what LParam carries beside it: a mouse command's screen point, SC_KEYMENU's
// character (kept as the system sent it, so that the command can be passed on unchanged).
struct TskSysCommand {
  WPARAM Code = 0;
  WPARAM Command = 0;
  LPARAM Detail = 0;
};
TskSysCommand UnpackSysCommand(const TMessage& message);

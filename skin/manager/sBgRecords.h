// The records of a skinned control's background: the parent-background request that skinned windows
// answer (skin command 34) and the background information painters take.
#pragma once
#include "vcl/gui/Geometry.h"
#include "vcl/gui/Win.h"
#include "vcl/rtl/SysTypes.h"

class TBitmap;

// The parent-background request of skin command 34, passed by address between windows of the
// process. The sender clears AnswerKind, PaintFlag and TargetDC before asking.
struct TskBgRequest {
  TBitmap* Bitmap = nullptr;  // answer kind 2: the bitmap that holds the background (not owned)
  Integer Color = 0;          // answer kind 1: the background colour
  Integer OffsetX = 0;        // answer kind 2: origin of the asked control inside Bitmap
  Integer OffsetY = 0;
  TRect Rect;                 // paint mode: the area of TargetDC to fill
  Byte AnswerKind = 0;        // 0 not answered, 1 colour, 2 bitmap, 3 colour-key answer
  Byte PaintFlag = 0;         // 1: the responder paints into TargetDC at Rect itself
  HDC TargetDC = nullptr;
};

enum : Byte { bgNotAnswered = 0, bgColor = 1, bgBitmap = 2, bgColorKey = 3 };

// What painters take as the background behind what they paint.
struct TskBgInfo {
  TBitmap* Bitmap = nullptr;  // nil when the background is a colour (not owned)
  Integer OffsetX = 0;
  Integer OffsetY = 0;
  Integer Color = 0;
  bool IsBitmap = false;
};

// No bitmap, the "no colour" key, not a bitmap: painters then keep what is under them.
inline constexpr TskBgInfo DefaultBgInfo{nullptr, -99, 0, 0xFF00FF, false};

// The frame that tests of the frame's geometry and of the parts laid out on it start from.
#pragma once
#include "skin/forms/sFrameGeometry.h"

namespace skintest {

// A 400 x 300 sizeable form (frame 4, caption 19) whose client area is 392 x 273.
inline TskFrameInput SizeableFrame() {
  TskFrameInput in;
  in.PlainFrame = 4;
  in.CaptionHeight = in.CaptionHeightExt = 19;
  in.FormWidth = in.WindowWidth = 400;
  in.FormHeight = in.WindowHeight = 300;
  in.ClientWidth = 392;
  in.ClientHeight = 273;
  return in;
}

}  // namespace skintest

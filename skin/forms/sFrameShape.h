// The shape a skin gives a framed window: the key-colour pixels of its border masks (the section's mask
// in the top and bottom rows, the title section's mask in the top rows) are cut out of the window's
// rectangle, so that rounded or notched frame corners show what lies behind the window.
#pragma once
#include <windows.h>
#include <vector>

#include "vcl/rtl/Types.h"

class TsSkinManager;

class TskFrameShape {
 public:
  // The key-colour runs for a window of width x height: those of the border mask borderMask (top rows
  // at y 0, bottom rows ending at height) and of the title section's border mask (top rows). Invalid
  // indexes add none.
  void Update(const TsSkinManager& manager, Integer borderMask, Integer titleSection, Integer width, Integer height);
  void Clear() { runs_.clear(); }
  // The runs in window coordinates, as the last Update found them.
  const std::vector<TRect>& Runs() const { return runs_; }
  // The rectangle width x height at (x, y) less the runs moved there; the caller owns the region.
  HRGN Region(Integer x, Integer y, Integer width, Integer height) const;

 private:
  std::vector<TRect> runs_;
};

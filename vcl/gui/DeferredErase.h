// While a TDeferredErase lives on this thread, a window control that SetBounds moves or sizes leaves
// the painting of its frame and background to the next painting of the queue (SWP_DEFERERASE) instead
// of having it sent at once. A layout that moves each child once or more (a panel sized, then its
// children within it) so paints each frame once, after all the moves: its frame would otherwise be
// drawn at every move, and each drawing of a skinned frame with scroll bars costs milliseconds.
#pragma once

class [[nodiscard]] TDeferredErase {
 public:
  TDeferredErase() { ++depth_; }
  ~TDeferredErase() { --depth_; }
  TDeferredErase(const TDeferredErase&) = delete;
  TDeferredErase& operator=(const TDeferredErase&) = delete;

  static bool Active() { return depth_ > 0; }

 private:
  static inline thread_local int depth_ = 0;
};

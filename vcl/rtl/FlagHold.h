// Holds a variable at a value while a scope runs and gives it back the value it had when the scope
// ends, by return or by exception: re-entry guards, busy marks, a setting replaced for one call.
// Holds of one variable end in the reverse order of their starts, so nested holds unwind correctly.
#pragma once
#include <utility>

template <class T>
class [[nodiscard]] TValueHold {
 public:
  TValueHold(T& target, T value) : target_(target), previous_(std::exchange(target, std::move(value))) {}
  ~TValueHold() { target_ = std::move(previous_); }
  TValueHold(const TValueHold&) = delete;
  TValueHold& operator=(const TValueHold&) = delete;

 private:
  T& target_;
  T previous_;
};

// A flag raised for the scope: the commonest hold.
class [[nodiscard]] TFlagHold : public TValueHold<bool> {
 public:
  explicit TFlagHold(bool& flag) : TValueHold<bool>(flag, true) {}
};

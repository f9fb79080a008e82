#pragma once
// The horn button: the audio source on its object sounds exactly while the button is held.
#include "engine/ui/PointerTarget.h"

class Horn : public hf::PointerTarget {
 public:
  void pointerDown(const hf::PointerEvent& e) override;
  void pointerUp(const hf::PointerEvent& e) override;
};

#pragma once
// An endless sideways shake of its object's position (1.5 s a pass, 20 units on x, fading out).
#include "engine/core/Component.h"

class ObjectShake : public hf::Component {
 public:
  void onCreate() override;
};

#pragma once
// Shakes its object's scale endlessly, from each time the object is enabled until it is destroyed.
#include "engine/core/Component.h"

class AdShakeScale : public hf::Component {
 public:
  void onEnable() override;
};

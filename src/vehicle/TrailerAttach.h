#pragma once
// The hitch probe at the tractor's tow ball. While the tractor stands in the hitch zone in line with
// it, the probe casts a short ray backwards every frame; once the ray reaches the load's collider
// tagged "Trailer" the tractor is frozen (the player may now get out and couple it) and the probe
// switches itself off. Its object faces forward like the tractor.
#include "engine/core/Component.h"

class TrailerAttach : public hf::Component {
 public:
  // The probe of the active tractor; null while none is active.
  static TrailerAttach* Instance;

  // Length of the probe ray, metres.
  float RayCastDistance = 0.1f;
  // The probe has found the load.
  bool IsAttached = false;

  void onCreate() override;
  void onDestroy() override;
  void onUpdate() override;
};

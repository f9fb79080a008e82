#pragma once
// The navigation arrow of the city levels: it hovers over the tractor and points at its target (the
// level's parking bay) once the level has given it one. While ArrowLookAtTarget is false it stays
// where it is.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class ArrowFollow : public hf::Component {
 public:
  // The arrow of the loaded scene; null when none is loaded.
  static ArrowFollow* Instance;

  // What the arrow points at.
  hf::Ref<hf::GameObject> ArrowTarget;
  // The arrow follows and points only while true.
  bool ArrowLookAtTarget = false;
  // Height above the tractor's pivot, metres.
  float ArrowHeightFromPlayer = 2.25f;

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;
  void onUpdate() override;

 private:
  // The active tractor, taken before the first frame.
  hf::Ref<hf::GameObject> PlayerTarget;
};

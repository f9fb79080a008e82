#pragma once
// The menu's orbit camera: circles slowly around the tractor stand, follows horizontal drags, and
// zooms in a little while a finger is down (the field of view of the scene's main camera).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <cstdint>

class CameraRotation : public hf::Component {
 public:
  std::int32_t gameScore = 0;
  float cameraRotateSpeed = 5;
  hf::Ref<hf::GameObject> vehicleRoot;  // centre of the orbit, and what the camera looks at
  bool IsCameraStop = false;

  void onUpdate() override;

  // The orbit step now, degrees per frame.
  float step() const { return x; }

 private:
  bool vertical = false, horizontal = false;
  hf::Vec2 startPos{0, 0}, touchDeltaPosition{0, 0};
  float x = 0;
  float y = 0;
};

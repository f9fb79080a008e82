#pragma once
// A third-person camera that follows a target from behind and above, easing towards its place and
// its aim. Distance and height are read and written by the game (a towing view sits farther back).
// The far clip and field of view are those of the Camera on the same object, when there is one.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace hf {

class FollowCamera : public Component {
 public:
  Ref<GameObject> target;
  float distance = 8;       // metres behind the target's pivot, along its heading
  float height = 3;         // metres above the target's pivot
  float lookHeight = 1;     // the aim point's height above the pivot, metres
  float followRate = 4;     // 1/s: the share of the way to its place covered per second, roughly
  float lookRate = 8;       // 1/s, likewise for its aim

  float farClip() const;
  void setFarClip(float metres);
  float fieldOfView() const;
  void setFieldOfView(float degrees);

  // Where the camera is heading to now (behind and above the target), world space.
  Vec3 desiredPosition() const;
  // Jumps to its place and aim at once (after a cut or a teleport).
  void snap();

  void onStart() override;
  void onLateUpdate() override;

 private:
  float farClip_ = 1000;
  float fieldOfView_ = 60;
};

}  // namespace hf

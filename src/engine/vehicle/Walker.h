#pragma once
// The on-foot player: an upright capsule moved by Bullet's kinematic character controller. It walks
// on the ground and up small steps, is stopped by solid colliders, enters and leaves trigger volumes
// as its capsule collider, and carries its own camera (a child object "Camera" at eye height).
//
// The object's pivot is at the feet. It walks with the on-screen joystick, the arrow keys or WASD
// (or a gamepad's stick and triggers, which Input folds into the same axes), and looks with a drag on its look area or the mouse. Switching the object off takes the capsule
// out of the world (and its overlaps end); switching it on again puts it back where its transform is.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <memory>

namespace hf {

class CapsuleCollider;
class TouchJoystick;
class DragArea;

class Walker : public Component {
 public:
  Walker();
  ~Walker() override;

  float radius = 0.35f;          // metres
  float height = 1.8f;           // metres, feet to head
  float eyeHeight = 1.6f;        // metres above the feet
  float walkSpeed = 3.0f;        // metres per second
  float stepHeight = 0.35f;      // highest kerb it walks up, metres
  float maxSlope = 50;           // steepest ground it walks up, degrees
  float lookDegreesPerPixel = 0.25f;  // drag on the look area, screen pixels to degrees
  float mouseDegrees = 2.0f;     // degrees per unit of the "Mouse X/Y" axes
  float padDegreesPerSecond = 120;  // the gamepad's right stick pushed all the way ("Gamepad Look X/Y")
  float pitchLimit = 80;         // degrees up and down

  // On-screen controls; either may be absent (keyboard and mouse then do it all).
  Ref<TouchJoystick> joystick;
  Ref<DragArea> lookArea;

  GameObject* camera() const { return camera_.get(); }
  CapsuleCollider* capsule() const { return capsule_.get(); }
  // -1..1 sideways (x) and forwards (y), as read this frame.
  Vec2 moveInput() const { return move_; }
  float pitch() const { return pitch_; }
  // True when the capsule stands on something.
  bool onGround() const;

  // Turns the view: yaw about the world up, pitch of the camera (positive looks up), degrees.
  void look(float yawDegrees, float pitchDegrees);

  void onCreate() override;
  void onDisable() override;
  void onUpdate() override;
  void onFixedUpdate() override;

 private:
  struct Body;
  void enterWorld();
  void readInput();
  void beforeStep(float dt);
  void afterStep();

  Ref<GameObject> camera_;
  Ref<CapsuleCollider> capsule_;
  std::unique_ptr<Body> body_;
  Vec2 move_{0, 0};
  float pitch_ = 0;
};

}  // namespace hf

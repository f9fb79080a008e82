#pragma once
// The free-rolling wheels of a towed trailer, on Bullet's raycast wheels. While the component is
// enabled the wheels carry the trailer's body and roll with it; disabled, they are off (the trailer
// rests on its own colliders). A wheel whose marker object is inactive is off too.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <memory>
#include <vector>

namespace hf {

struct TrailerWheel {
  Ref<GameObject> marker;  // wheel centre at rest; its object switched off takes the wheel off
  float radius = 0.4f;     // metres
  Ref<GameObject> visual;  // optional: moved and turned to show the suspension, the spin and the castor
  // Turns freely about its upright and trails the way it rolls, as the front wheels of a car or a
  // bus towed on an A-frame with its steering left free: it carries its share of the weight but
  // does not hold the body against sliding sideways, so the load pivots round its fixed axle.
  bool castors = false;
};

class TrailerWheels : public Component {
 public:
  TrailerWheels();
  ~TrailerWheels() override;

  float suspensionRestLength = 0.25f;  // metres
  float suspensionStiffness = 40;      // per unit of body mass
  float suspensionCompression = 3.5f;
  float suspensionRelaxation = 4.5f;
  float frictionSlip = 1.4f;
  float rollingResistance = 150;       // N for the whole trailer
  float castorLock = 45;               // degrees a castoring wheel turns either way at most

  // Markers and visuals should be below the trailer's body object and carry no collider.
  void addWheel(const TrailerWheel& w);
  int wheelCount() const { return int(wheels_.size()); }
  // Wheels on the ground after the last step.
  int groundedWheels() const;
  // How far the wheel `i` (in the order added) stands turned about its upright, degrees: positive
  // turns its front towards the body's right. 0 for a wheel that does not castor.
  float castorAngle(int i) const;

  void onCreate() override;
  void onDestroy() override;

 private:
  struct Sim;
  std::vector<TrailerWheel> wheels_;
  std::vector<Vec3> rest_;  // each marker's local position when the wheels were made
  std::unique_ptr<Sim> sim_;
};

}  // namespace hf

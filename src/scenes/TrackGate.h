#pragma once
// The test track's gate sensor: while a vehicle with its engine running stands in the gate's volume
// the arm's "GateOpen" is true; a collider of it leaving the volume closes the gate.
#include "engine/core/Component.h"

namespace scenes {

class TrackGate : public hf::Component {
 public:
  void onTriggerStay(hf::Collider& other) override;
  void onTriggerExit(hf::Collider& other) override;
};

}  // namespace scenes

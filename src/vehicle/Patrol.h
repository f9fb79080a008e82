#pragma once
// Traffic and walkers going round their points in order, without stopping, over the navigation
// mesh (around the tractor while its obstacle is on).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <vector>
#include "engine/nav/NavAgent.h"

class Patrol : public hf::Component {
 public:
  // The patrol points, in order.
  std::vector<hf::Ref<hf::GameObject>> points;
  // Index of the next point.
  int destPoint = 0;

  void GotoNextPoint();

  void onStart() override;
  void onUpdate() override;

 private:
  // The agent on the same object, taken before the first frame.
  hf::Ref<hf::NavAgent> agent;
};

#include "vehicle/Patrol.h"

#include "engine/core/GameObject.h"
#include "engine/nav/NavAgent.h"

void Patrol::onStart() {
  agent = gameObject().getComponent<hf::NavAgent>();
  // Arrives at full speed and goes straight on to the next point.
  if (agent) agent->autoBraking = false;
  GotoNextPoint();
}

void Patrol::GotoNextPoint() {
  if (points.empty() || !agent) return;
  const int count = static_cast<int>(points.size());
  // A hand-set index beyond the list starts again from the first point.
  if (destPoint < 0 || destPoint >= count) destPoint = 0;
  if (hf::GameObject* point = points[static_cast<std::size_t>(destPoint)].get())
    agent->setDestination(point->transform().position());
  destPoint = (destPoint + 1) % count;
}

void Patrol::onUpdate() {
  if (agent && !agent->pathPending() && agent->remainingDistance() < 0.5f) GotoNextPoint();
}

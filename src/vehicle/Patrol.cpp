#include "vehicle/Patrol.h"

#include "engine/nav/NavAgent.h"

void Patrol::GotoNextPoint() {}
void Patrol::onStart() {}
void Patrol::onUpdate() {}

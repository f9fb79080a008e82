#include "vehicle/CouplingGuide.h"

#include "engine/ui/Text.h"

bool CouplingGuide::headingWithinReach() const { return false; }
bool CouplingGuide::gapWithinReach() const { return false; }
void CouplingGuide::onUpdate() {}

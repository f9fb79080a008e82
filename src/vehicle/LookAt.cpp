#include "vehicle/LookAt.h"

void LookAt::onStart() {}
void LookAt::onUpdate() {}

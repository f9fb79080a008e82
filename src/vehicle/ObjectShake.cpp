#include "vehicle/ObjectShake.h"

void ObjectShake::onCreate() {}

#include "vehicle/Horn.h"

void Horn::pointerDown(const hf::PointerEvent&) {}
void Horn::pointerUp(const hf::PointerEvent&) {}

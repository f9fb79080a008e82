#include "vehicle/ArrowFollow.h"

ArrowFollow* ArrowFollow::Instance = nullptr;

void ArrowFollow::onCreate() { Instance = this; }
void ArrowFollow::onStart() {}
void ArrowFollow::onDestroy() {
  if (Instance == this) Instance = nullptr;
}
void ArrowFollow::onUpdate() {}

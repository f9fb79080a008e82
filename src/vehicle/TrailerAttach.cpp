#include "vehicle/TrailerAttach.h"

TrailerAttach* TrailerAttach::Instance = nullptr;

void TrailerAttach::onCreate() { Instance = this; }
void TrailerAttach::onDestroy() {
  if (Instance == this) Instance = nullptr;
}
void TrailerAttach::onUpdate() {}

#include "vehicle/TrailerAttachPoint.h"

TrailerAttachPoint* TrailerAttachPoint::Instance = nullptr;

TrailerAttachPoint::TrailerAttachPoint() {}
void TrailerAttachPoint::AttachTrailer() {}
void TrailerAttachPoint::onCreate() { Instance = this; }
void TrailerAttachPoint::onDestroy() {
  if (Instance == this) Instance = nullptr;
}
void TrailerAttachPoint::SetTrailerPosition() {}

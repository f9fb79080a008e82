#include "vehicle/Horn.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

void Horn::pointerDown(const hf::PointerEvent&) {
  if (auto* source = gameObject().getComponent<hf::AudioSource>()) {
    // From the start, also when pressed again before the clip ended.
    source->stop();
    source->play();
  }
}

void Horn::pointerUp(const hf::PointerEvent&) {
  if (held()) return;  // another finger still holds it
  if (auto* source = gameObject().getComponent<hf::AudioSource>()) source->stop();
}

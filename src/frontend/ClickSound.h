#pragma once
// The buttons' click, on the sound manager when there is one.
#include "audio/SoundManager.h"

namespace frontend {
inline void clickSound() {
  if (auto* sound = SoundManager::instance()) sound->PlayButtonClickSound();
}
}  // namespace frontend

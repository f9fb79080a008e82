#pragma once
// The horn's key: while the key (H) is held and the horn button is on screen, the horn sounds, as
// if the button were held; letting go of the key, or the button leaving the screen, stops it.
#include "engine/core/Component.h"

#include <string>

class HornKey : public hf::Component {
 public:
  std::string key = "h";

  void onUpdate() override;
  void onDisable() override;

 private:
  bool sounding_ = false;
};

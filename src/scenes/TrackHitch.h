#pragma once
// The test track's stand-in for a level's hitch view: the track has no interface, so once the
// tractor's probe has found the trailer (and the tractor stands frozen at it), the attach button is
// pressed at once, as the player would in a level. The probe, the coupling and its pose fix 2 s
// later are the game's own (TrailerAttach, TrailerAttachPoint, GamePlay).
#include "engine/core/Component.h"

namespace scenes {

class TrackHitch : public hf::Component {
 public:
  bool hitched = false;
  void onUpdate() override;
};

}  // namespace scenes

#pragma once
// The test track's stand-in for a level's hitch flow: once the tractor stands in the hitch zone in
// line with it and its probe's 0.1 m ray finds the trailer, the trailer is hitched at once (and
// "Trailer" logged); 2 s later its eye is pulled onto the tow ball.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace scenes {

class TrackHitch : public hf::Component {
 public:
  TrackHitch();
  hf::Ref<hf::GameObject> zone, probe, trailer;
  bool hitched = false;
  void onUpdate() override;
};

}  // namespace scenes

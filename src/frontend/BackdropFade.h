#pragma once
// A full-window picture over the scene for the first frame, faded out over the next ones: the window
// shows its interface at once, and the 3D scene, first drawn in the second frame, comes up beneath.
// The image must be opaque at the start (a wholly opaque picture, alpha 1), so that the first frame
// draws no 3D at all; the object switches itself off once the picture has faded.
#include "engine/core/Component.h"

class BackdropFade : public hf::Component {
 public:
  float fadeSeconds = 0.35f;  // from the second frame on

  void onUpdate() override;

  // Frames updated so far (the first is drawn with the backdrop alone).
  int frames() const { return frames_; }

 private:
  int frames_ = 0;
  float faded_ = 0;
};

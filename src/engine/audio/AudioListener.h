#pragma once
// The ears of the world: positional sources are heard from the pose of this component's object,
// panned by where they lie to its right or left and fainter with distance. When no listener is
// active, the camera the player sees (the last to paint the whole screen) is the ear. The ear is
// kept while it stays active and looked for afresh four times a second.
#include "engine/core/Component.h"

namespace hf {

class AudioListener : public Component {};

}  // namespace hf

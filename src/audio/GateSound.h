#pragma once
// A gate's motor heard where the gate stands: the gate sound plays each time the gate's animator
// bool ("GateOpen") turns on or off, on a positional source routed to the game's "Sfx" group (so
// the sound setting and the muting reach it).
#include "engine/core/Component.h"

#include <string>

namespace hf {
class GameObject;
}

class GateSound : public hf::Component {
 public:
  std::string parameter = "GateOpen";

  void onStart() override;
  void onUpdate() override;

 private:
  bool open_ = false;
};

// Gives a gate (the object with its Animator) its sound: the source and the GateSound. A gate that
// has one already is left as it is.
void addGateSound(hf::GameObject& gate);

// Sits with the sound manager, which outlives every scene: gives every gate of the scene (the
// volumes tagged "Gate" and "Gate2" with an animator) its sound as they appear, checked twice a
// second of real time.
class GateSoundsInScene : public hf::Component {
 public:
  void onUpdate() override;

 private:
  double nextLook_ = 0;
};

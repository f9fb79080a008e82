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

// Gives a gate (the object with its Animator) its sound: the source and the GateSound.
void addGateSound(hf::GameObject& gate);

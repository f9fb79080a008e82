#pragma once
// The hint layer's lines: the level's next step, in view from the start button to the ending ("Walk
// to the tractor", "Start the engine", "Reverse into the green zone", "Tow the load to the bay", and
// the steps between), and under it the controls that take that step on the keyboard, a gamepad or
// the screen. A dark strip behind them keeps them readable over snow and sky; it goes with the text.
// It reads the level's state each frame and changes nothing else.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class LevelHint : public hf::Component {
 public:
  hf::Ref<hf::Text> HintText;
  hf::Ref<hf::Text> KeysText;
  hf::Ref<hf::GameObject> Backdrop;
  // The level intro (no hint while it is up), the enter button of the on-foot canvas, the driving
  // canvas and the coupling guide.
  hf::Ref<hf::GameObject> IntroPanel;
  hf::Ref<hf::GameObject> EnterButton;
  hf::Ref<hf::GameObject> DriveCanvas;
  hf::Ref<hf::GameObject> CouplingGuide;

  struct Hint {
    std::string step;  // "" when there is none
    std::string keys;  // how to take it; "" when the screen already says
  };
  // The hint for the level's state now.
  Hint current() const;
  std::string currentHint() const { return current().step; }

  void onUpdate() override;
};

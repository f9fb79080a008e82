#pragma once
// The hint layer's line: the level's next step, in view from the start button to the ending ("Walk
// to the tractor", "Start the engine", "Reverse into the green zone", "Tow the load to the bay", and
// the steps between). It reads the level's state each frame and changes nothing.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class LevelHint : public hf::Component {
 public:
  hf::Ref<hf::Text> HintText;
  // The level intro (no hint while it is up), the enter button of the on-foot canvas and the
  // driving canvas.
  hf::Ref<hf::GameObject> IntroPanel;
  hf::Ref<hf::GameObject> EnterButton;
  hf::Ref<hf::GameObject> DriveCanvas;

  // The hint for the level's state now ("" when there is none).
  std::string currentHint() const;

  void onUpdate() override;
};

#pragma once
// The on-foot player's way into the tractor. Near the tractor (inside its entry volume, tagged
// "Player") the enter prompt and button show; the button hands over to the driving controls and the
// follow camera, shows the banner and takes the on-foot character out of the scene.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class FirstPerson : public hf::Component {
 public:
  // The driving controls.
  hf::Ref<hf::GameObject> DriveCanvas;
  // The on-foot interface (EnterButton lies on it).
  hf::Ref<hf::GameObject> FPCanvas;
  // The follow camera's object.
  hf::Ref<hf::GameObject> DriveMainCamera;
  hf::Ref<hf::GameObject> InstructionText;
  // The prompt shown near the tractor.
  hf::Ref<hf::GameObject> EnterText;
  // Gets the player in; its click runs OnEnterButtonClick.
  hf::Ref<hf::GameObject> EnterButton;

  FirstPerson();

  void OnEnterButtonClick();

  void onTriggerEnter(hf::Collider& other) override;
  void onTriggerExit(hf::Collider& other) override;
};

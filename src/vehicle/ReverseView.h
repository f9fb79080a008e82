#pragma once
// The follow camera looks back while the tractor backs up to its load: in reverse gear, with nothing
// hitched, it stands ahead of the tractor and looks past it at the way it is going, so the player
// sees the load and the green zone coming. It cuts to that view when reverse engages and back
// behind the tractor when the gear goes forward again or the load is hitched (a towed rig is
// framed from behind, whichever way it moves). It sits beside GamePlay on the tractor's root.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/vehicle/FollowCamera.h"

class ReverseView : public hf::Component {
 public:
  hf::Ref<hf::FollowCamera> DriveCamera;

  void onUpdate() override;
};

#pragma once
// One hitch point of a load to tow, for one tractor model (the geometry differs between tractors;
// the level switches on the one of the selected tractor). AttachTrailer couples the load: the joint
// to the tractor, the load freed, its wheels and trailer running, the load carried in the tractor's
// hierarchy, the chain shown. Two seconds later the joint's anchor is set for this tractor, the
// load is brought to rest, the follow camera takes the towing view and the start gate is released.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicle/FollowCamera.h"
#include "engine/vehicle/TrailerWheels.h"

class TrailerAttachPoint : public hf::Component {
 public:
  // The attach point switched on for the selected tractor; null while none is active.
  static TrailerAttachPoint* Instance;

  // The chain between tractor and load; inactive until hitched.
  hf::Ref<hf::GameObject> TractorChain;
  // The load's wheel colliders; inactive until hitched.
  hf::Ref<hf::GameObject> WheelColliders;
  // The load's body; its authored constraints are released at the hitch.
  hf::Ref<hf::RigidBody> RootRigidbody;
  // The joint that ties the load to the tractor.
  hf::Ref<hf::ConfigurableJoint> AttachingJoint;
  // Runs the towed load; disabled until hitched.
  hf::Ref<hf::TrailerWheels> DriveTrailerScript;
  // The joint's anchor in the tractor's local space for this tractor model, metres.
  hf::Vec3 TractorConnectedAnchor{0, 0, 0};
  // The scene's follow camera.
  hf::Ref<hf::FollowCamera> DriveCamera;
  // Marker at the hitch point; hidden once hitched.
  hf::Ref<hf::GameObject> PickPoint;
  // Follow distance and height while towing, metres.
  float TpsDistance = 0;
  float TpsHeight = 0;

  TrailerAttachPoint();

  void AttachTrailer();

  void onCreate() override;
  void onDestroy() override;

 private:
  void SetTrailerPosition();
};

#pragma once
// The game's side of the drivable tractor: it sits beside the vehicle controller on the tractor's
// root and ties the tractor to the level. It reacts to the level's volumes by tag (gates that open,
// the hitch zone in front of the load, the parking bay that completes the level, the landslide,
// water and hurdles that fail it), holds the hitch state the probe and the interface read and write,
// freezes the tractor while the player couples the load on foot, routes the engine sounds to the
// game's mixer group, and owns the driver-seat and top cameras and the towing view of the follow
// camera. The one active tractor publishes itself in Instance.
//
// The gear selector of the driving controls reports its new place to GearSelectorChanged (bound by
// the scene): reverse starts the reverse beep, drive and neutral stop it.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/vehicle/FollowCamera.h"

class GamePlay : public hf::Component {
 public:
  // The active tractor's controller; null while no tractor is active.
  static GamePlay* Instance;

  // Driver's-seat view and top view (objects carrying a camera).
  hf::Ref<hf::GameObject> DriverCamera;
  hf::Ref<hf::GameObject> TopCamera;
  // Headlight beams, switched by the headlight button.
  hf::Ref<hf::GameObject> Headlights;
  // The tractor's lights, switched on with the engine.
  hf::Ref<hf::GameObject> Lights;
  // Rain carried with the tractor; the rain looks switch it on.
  hf::Ref<hf::GameObject> Rain;
  // The third-person follow camera whose distance and height the views change.
  hf::Ref<hf::FollowCamera> DriveCamera;
  // The load is hitched.
  bool IsTrailerConnected = false;
  // The tractor has been in line with the hitch zone (stays true once set).
  bool IsDirectionOk = false;
  // The tractor's pivot is inside the hitch zone.
  bool IsInAttachingPointParking = false;
  // Follow distance and height saved when the body view is applied, metres.
  float CurrentTpsDistance = 0;
  float CurrentTpsHeight = 0;
  // Follow distance and height of the body view, metres.
  float BodyCameraTpsDistance = 0;
  float BodyCameraTpsHeight = 0;

  GamePlay();

  // The driver and top cameras' far clip from the preference "CameraFar" (default 150).
  void SetCameraFar();
  void StartEngine();
  // Freezes the tractor at the load and offers the exit button.
  void StopTractor();
  // Frees the tractor after the hitch and hands back to driving.
  void ResumeTractor();
  void StopEngineSound();
  void ResumeEngineSound();
  // Towing view: saves the follow camera's distance and height, then applies the body view.
  void SetBodyCamera();
  // Back to the distance and height the last SetBodyCamera saved.
  void SetMainCamera();
  void DisableAllCameras();

  // The gear selector's new place (0 drive, 1 neutral, 2 reverse): the reverse beep follows it.
  static void GearSelectorChanged(int position);

  // Stay notifications counted in the parking bay with the load hitched.
  int parkingStayTime() const { return ParkingStayTime; }
  // The hitch zone the pivot was last seen inside (its forward is the alignment it asks); null
  // outside every zone.
  hf::GameObject* currentHitchZone() const { return hitchZone_.get(); }

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;
  void onCollisionEnter(const hf::Collision& collision) override;
  void onTriggerEnter(hf::Collider& other) override;
  void onTriggerStay(hf::Collider& other) override;
  void onTriggerExit(hf::Collider& other) override;

 private:
  void SetEngineSoundVolume();

  int ParkingStayTime = 0;
  int totalChildsOfEngineSound = 0;
  hf::Ref<hf::GameObject> engineSoundAudioSource;
  hf::Ref<hf::GameObject> hitchZone_;
};

#pragma once
// What one level object of the gameplay scene holds: the load to tow, the intro camera, the hitch
// view's camera, the load's attach point for each tractor, the coin reward, the intro texts, and
// whether the start gate may open (true once the load is hitched). Its StartGame begins the level:
// fade, the player on foot at the start marker, the intro camera gone.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

class LevelData : public hf::Component {
 public:
  // The data of the level object the set-up switched on; null when none is loaded.
  static LevelData* Instance;

  // The trailer or car to tow; a load named "Bus1" widens the towing view.
  hf::Ref<hf::GameObject> CarToTow;
  // The intro camera, active as authored.
  hf::Ref<hf::GameObject> AnimatedCamera;
  // The hitch view's camera, inactive as authored.
  hf::Ref<hf::GameObject> AttachingPointCamera;
  // The load's attach points, entry i for the tractor whose Id is i + 1; inactive as authored.
  std::vector<hf::Ref<hf::GameObject>> CarAttachPoints;
  std::int32_t LevelReward = 0;
  std::string LevelNumber;
  std::string LevelDescription;
  // The start gate may open: set once the load is hitched.
  bool IsStartingPointGateOpen = false;

  LevelData();

  void StartGame();

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;

 private:
  void SetCarAttachPoint();
  void DisableCamera();
};

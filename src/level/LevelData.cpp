/*
 * Publishes the current level's data through Instance, copies its intro texts into LevelManager's
 * text fields, and begins the level on request. StartGame switches on the hitch point for the
 * chosen tractor, has the manager fade and bring the player on, and hands over the reward.
 */
#include "level/LevelData.h"

#include "engine/ui/Text.h"
#include "level/LevelManager.h"
#include "level/SceneRefs.h"
#include "state/GameManager.h"

LevelData* LevelData::Instance = nullptr;

LevelData::LevelData() {
  registerMethod("DisableCamera", [this] { DisableCamera(); });
}

void LevelData::onCreate() {
  Instance = this;
  // The load stands on its own in the scene, so that hitching can hand it to the tractor.
  if (CarToTow) CarToTow->setParent(nullptr, true);
}

void LevelData::onStart() {
  LevelManager* manager = LevelManager::Instance;
  if (!manager) return;
  if (manager->LevelNumber) manager->LevelNumber->text = LevelNumber;
  if (manager->LevelDescription) manager->LevelDescription->text = LevelDescription;
}

// Clears the pointer only while it still names this object, so a newer level's data stays
// published.
void LevelData::onDestroy() {
  if (Instance == this) Instance = nullptr;
}

void LevelData::StartGame() {
  SetCarAttachPoint();
  LevelManager* manager = LevelManager::Instance;
  if (manager) {
    manager->startRoutine(manager->FadeInOut(true, 2));
    manager->StartGame();
  }
  invoke("DisableCamera", 2);
  if (manager) manager->RewardAmount = LevelReward;
}

void LevelData::SetCarAttachPoint() {
  GameManager* game = GameManager::Instance();
  if (!game || !game->SelectedTractor) return;
  // Ids count from 1 and entries from 0: tractor Id 3 uses entry 2.
  if (hf::GameObject* point = level::entry(CarAttachPoints, game->SelectedTractor->Id - 1)) point->setActive(true);
}

void LevelData::DisableCamera() { level::show(AnimatedCamera, false); }

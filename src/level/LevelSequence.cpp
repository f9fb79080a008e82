// The scripted steps of a level on LevelManager: the player on foot at the start, the hitch view,
// and the way back to driving, each behind the full-screen fade and separated by fixed delays.
#include "level/LevelData.h"
#include "level/LevelManager.h"
#include "level/PlayUI.h"
#include "level/SceneRefs.h"
#include "state/GameManager.h"

using level::entry;
using level::placeAt;
using level::show;

hf::GameObject* LevelManager::MarkerOfMode(const std::vector<hf::Ref<hf::GameObject>>& offroad,
                                           const std::vector<hf::Ref<hf::GameObject>>& hill,
                                           const std::vector<hf::Ref<hf::GameObject>>& city) const {
  GameManager* game = GameManager::Instance();
  if (!game) return nullptr;
  if (game->IsOffroadMode) return entry(offroad, SelectedLevel);
  if (game->IsHillMode) return entry(hill, SelectedLevel);
  if (game->IsCityMode) return entry(city, SelectedLevel);
  return nullptr;
}

void LevelManager::StartGame() { invoke("SetFirstPersonCharacterOnLevelStart", 2); }

void LevelManager::SetFirstPersonCharacterOnLevelStart() {
  placeAt(FirstPersonCharacter.get(),
          MarkerOfMode(FPStartPositionOffroadLevels, FPStartPositionHillLevels, FPStartPositionCityLevels));
  show(FirstPersonCharacter, true);
  show(FirstPersonControls, true);
  StartFade(false);
}

void LevelManager::SetFirstPersonCharacterForAttachment() {
  StartFade(true);
  // Not 2 s: the hitch view is put in place while the fade still has half a second to run.
  invoke("ShowAttachingCamera", 1.5);
}

void LevelManager::ShowAttachingCamera() {
  if (hf::GameObject* marker = MarkerOfMode(TractorParkingPositionOffroadLevels, TractorParkingPositionHillLevels,
                                            TractorParkingPositionCityLevels)) {
    placeAt(entry(Tractors, SelectedTractor), marker);
    marker->setActive(false);
  }
  DisableTractorCameras();
  if (LevelData::Instance) show(LevelData::Instance->AttachingPointCamera, true);
  show(TractorAttachingPanel, true);
  if (PlayUI::Instance) show(PlayUI::Instance->PlayPanel, false);
  StartFade(false);
}

void LevelManager::SetCarControlsAfterAttachment() {
  StartFade(true);
  invoke("SetCarControls", 2);
}

void LevelManager::SetCarControls() {
  if (LevelData::Instance) show(LevelData::Instance->AttachingPointCamera, false);
  show(TractorAttachingPanel, false);
  if (PlayUI::Instance) show(PlayUI::Instance->PlayPanel, true);
  GameManager* game = GameManager::Instance();
  if (game && game->IsCityMode) {
    show(Arrow, true);
    invoke("SetArrowData", 2);
  }
  StartFade(false);
}

void LevelManager::SetArrowData() {
  hf::GameObject* level = entry(CityLevels, SelectedLevel);
  hf::GameObject* parkingPoint = level ? level->findChild("ParkingPoint") : nullptr;
  PointArrowAt(parkingPoint);
}

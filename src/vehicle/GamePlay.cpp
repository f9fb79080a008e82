#include "vehicle/GamePlay.h"

GamePlay* GamePlay::Instance = nullptr;

GamePlay::GamePlay() {}
void GamePlay::SetCameraFar() {}
void GamePlay::StartEngine() {}
void GamePlay::StopTractor() {}
void GamePlay::ResumeTractor() {}
void GamePlay::StopEngineSound() {}
void GamePlay::ResumeEngineSound() {}
void GamePlay::SetBodyCamera() {}
void GamePlay::SetMainCamera() {}
void GamePlay::DisableAllCameras() {}
void GamePlay::GearSelectorChanged(int) {}
void GamePlay::onCreate() { Instance = this; }
void GamePlay::onStart() {}
void GamePlay::onDestroy() {
  if (Instance == this) Instance = nullptr;
}
void GamePlay::onCollisionEnter(const hf::Collision&) {}
void GamePlay::onTriggerEnter(hf::Collider&) {}
void GamePlay::onTriggerStay(hf::Collider&) {}
void GamePlay::onTriggerExit(hf::Collider&) {}
void GamePlay::SetEngineSoundVolume() {}

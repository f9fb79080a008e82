#include "vehicle/ActionManager.h"

#include "engine/core/GameObject.h"

ActionManager::ActionManager() {}
void ActionManager::PauseAllInScene(hf::GameObject&) {}
void ActionManager::ResumeAllInScene(hf::GameObject&) {}
void ActionManager::StopAllInScene(hf::GameObject&) {}
void ActionManager::onStart() {}
void ActionManager::Blink() {}
void ActionManager::BlinkEye() {}
float ActionManager::scaleX() const { return 0; }
void ActionManager::setScale(float) {}

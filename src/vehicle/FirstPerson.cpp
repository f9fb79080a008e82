#include "vehicle/FirstPerson.h"

FirstPerson::FirstPerson() {}
void FirstPerson::OnEnterButtonClick() {}
void FirstPerson::onTriggerEnter(hf::Collider&) {}
void FirstPerson::onTriggerExit(hf::Collider&) {}

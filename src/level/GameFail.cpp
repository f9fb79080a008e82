#include "level/GameFail.h"

#include "engine/physics/Collision.h"
#include "level/PlayUI.h"

void GameFail::onCollisionEnter(const hf::Collision& collision) {
  if (!collision.gameObject || !collision.gameObject->compareTag("Hurdle")) return;
  PlayUI* ui = PlayUI::Instance;
  if (!ui) return;
  ui->stopRoutine("TimeStart");
  ui->LevelFail();
}

/*
 * Turns a collision with an object tagged "Hurdle" into a failed level, handing PlayUI a cause
 * that names both objects and the world time.
 */
#include "level/GameFail.h"

#include "engine/physics/Collision.h"
#include "level/PlayUI.h"

#include <fmt/format.h>

void GameFail::onCollisionEnter(const hf::Collision& collision) {
  if (!collision.gameObject || !collision.gameObject->compareTag("Hurdle")) return;
  PlayUI* ui = PlayUI::Instance;
  if (!ui) return;
  ui->stopRoutine("TimeStart");
  ui->LevelFail({fmt::format("the \"{}\" hit the hurdle \"{}\"", gameObject().name(), collision.gameObject->name()),
                 world().time().time, "The load hit a hurdle"});
}

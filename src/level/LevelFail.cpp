/*
 * Reacts to the first contact with an object tagged "Cargo" by hiding the driving panel, stopping
 * the countdown and recording the cause, which the Wait routine later passes to PlayUI.
 */
#include "level/LevelFail.h"

#include "engine/physics/Collision.h"
#include "level/PlayUI.h"
#include "level/SceneRefs.h"

#include <fmt/format.h>

LevelFail::LevelFail() {
  registerRoutine("Wait", [this](const std::string&) { return Wait(); });
}

void LevelFail::onCollisionEnter(const hf::Collision& collision) {
  if (!collision.gameObject || !collision.gameObject->compareTag("Cargo") || IsAdShow) return;
  level::show(PlayPanel, false);
  if (Temp) Temp->stopRoutine("TimeStart");
  const hf::Vec3 at = collision.gameObject->transform().position();
  // Built at the contact, so the name, position and time describe the landing and not the moment 3
  // s later.
  cause_ = {fmt::format("the cargo \"{}\" fell onto the \"{}\" at ({:.1f}, {:.1f})", collision.gameObject->name(),
                        gameObject().name(), at.x, at.z),
            world().time().time, "The cargo fell off the load"};
  startRoutine("Wait");
  IsAdShow = true;
}

hf::Routine LevelFail::Wait() {
  // Real seconds: the dropped load is watched for a moment even if the game stands still.
  co_await hf::WaitForSecondsRealtime(3);
  if (PlayUI::Instance) PlayUI::Instance->LevelFail(cause_);
}

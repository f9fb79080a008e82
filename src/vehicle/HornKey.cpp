/*
 * Feeds a key into the Horn on the same object by sending it the pointer events a finger would,
 * once per change: sounding_ holds the last state sent.
 */
#include "vehicle/HornKey.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Input.h"
#include "engine/ui/Ui.h"
#include "vehicle/Horn.h"

void HornKey::onUpdate() {
  Horn* horn = gameObject().getComponent<Horn>();
  if (!horn) return;
  const bool want = hf::Input::of(world()).key(key) && hf::Ui::of(world()).shown(gameObject());
  if (want == sounding_) return;
  sounding_ = want;
  const hf::PointerEvent e{want ? hf::PointerEvent::Kind::Down : hf::PointerEvent::Kind::Up, -1, {0, 0}, {0, 0}};
  if (want)
    horn->pointerDown(e);
  else
    horn->pointerUp(e);
}

void HornKey::onDisable() {
  // A disabled component gets no onUpdate to notice the key's release.
  if (!sounding_) return;
  sounding_ = false;
  if (Horn* horn = gameObject().getComponent<Horn>()) horn->pointerUp({hf::PointerEvent::Kind::Up, -1, {0, 0}, {0, 0}});
}

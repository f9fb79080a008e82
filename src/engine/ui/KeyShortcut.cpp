/*
 * Lets a key press click the button on the same object, provided a pointer at its centre would
 * reach it. Components in one world share a record of the keys already used this frame, so one
 * press does not work two buttons.
 */
#include "engine/ui/KeyShortcut.h"

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/Ui.h"

#include <set>

namespace hf {

namespace {

// The keys that have pressed a button in the current frame.
struct UsedShortcutKeys {
  std::int64_t frame = -1;
  std::set<std::string, std::less<>> keys;
};

UsedShortcutKeys& usedKeys(World& world) {
  auto* used = world.get<UsedShortcutKeys>();
  if (!used) used = &world.emplace<UsedShortcutKeys>();
  // The record is emptied on its first use in a new frame, so no frame-start hook is needed.
  if (used->frame != world.time().frameCount) {
    used->frame = world.time().frameCount;
    used->keys.clear();
  }
  return *used;
}

}  // namespace

bool KeyShortcut::pressable() const {
  Button* button = gameObject().getComponent<Button>();
  if (!button || !button->isActiveAndEnabled() || !button->interactable) return false;
  Ui& ui = Ui::of(world());
  if (!ui.shown(gameObject())) return false;
  auto rect = ui.screenRect(gameObject());
  if (!rect) return false;
  return ui.pointerTargetAt(rect->center()) == &gameObject();
}

void KeyShortcut::onUpdate() {
  Input& input = Input::of(world());
  for (const std::string& key : keys) {
    if (!input.keyPressed(key)) continue;
    UsedShortcutKeys& used = usedKeys(world());
    if (used.keys.count(key) || !pressable()) continue;
    // Marked before the click runs, so the key already counts as used for whatever the listeners
    // set off.
    used.keys.insert(key);
    gameObject().getComponent<Button>()->onClick.invoke();
    return;
  }
}

}  // namespace hf

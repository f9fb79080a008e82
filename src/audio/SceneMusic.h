#pragma once
// Sits with the music source and keeps the soundtrack's mood in step with the scene: the menu's
// piece in the boot scene and the main menu, the levels' piece everywhere else (the gameplay scene,
// the test track).
#include "audio/Soundtrack.h"
#include "engine/core/Component.h"

#include <memory>

class SceneMusic : public hf::Component {
 public:
  std::shared_ptr<Soundtrack> soundtrack;

  static Soundtrack::Mood moodFor(const std::string& sceneName);
  void onUpdate() override;
};

#pragma once
// Keeps its object facing the level's end (the first active object tagged "LevelEnd").
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class LookAt : public hf::Component {
 public:
  // The level-end object, taken before the first frame.
  hf::Ref<hf::GameObject> target;

  void onStart() override;
  void onUpdate() override;
};

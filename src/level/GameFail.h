#pragma once
// A fail trigger for hurdles: when the object this sits on hits an object tagged "Hurdle", the
// countdown stops and the level fails at once.
#include "engine/core/Component.h"

class GameFail : public hf::Component {
 public:
  void onCollisionEnter(const hf::Collision& collision) override;
};

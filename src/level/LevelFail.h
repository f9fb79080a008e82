#pragma once
// A fail trigger for dropped cargo: when an object tagged "Cargo" hits the object this sits on, the
// driving panel goes, the countdown stops, and 3 s of real time later the level fails. Only the
// first cargo contact counts.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "level/PlayUI.h"

class LevelFail : public hf::Component {
 public:
  // The driving panel, hidden at the cargo contact.
  hf::Ref<hf::GameObject> PlayPanel;
  // The scene's play interface, whose countdown the contact stops.
  hf::Ref<PlayUI> Temp;

  LevelFail();

  void onCollisionEnter(const hf::Collision& collision) override;

  bool HasCargoLanded() const { return IsAdShow; }

 private:
  hf::Routine Wait();
  bool IsAdShow = false;
  // Which piece fell, where and when: the fail this contact brings 3 s later.
  PlayUI::EndCause cause_;
};

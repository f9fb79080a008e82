#pragma once
// Keyboard and gamepad use of a screen of buttons: the arrows (or the D-pad) move a visible focus
// frame between the buttons and sliders of the panel in view, Enter (or A) presses the focused
// button, left and right move a focused slider, and Escape (or B) presses the panel's back button.
// The focus frame appears with the first key and goes when the pointer is used.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

#include <vector>

class MenuFocus : public hf::Component {
 public:
  struct Layer {
    hf::Ref<hf::GameObject> panel;     // in view when shown and covering the screen's centre
    hf::Ref<hf::Button> back;          // pressed by Escape; may be null
    hf::Ref<hf::GameObject> first;     // focused first; null: the top-left one
    // Enter before any arrow presses `first` at once (a panel whose first button is its prompt, as
    // on the level's pause and end panels); otherwise the first key only shows the focus.
    bool enterPressesFirst = false;
  };
  // Tested in order: the first one in view takes the keys (pop-ups before the panels below).
  std::vector<Layer> Layers;
  // Drawn around the focused widget (an object with a rect transform on a canvas of its own).
  hf::Ref<hf::GameObject> FocusFrame;
  // Canvas units the frame stands out around the focused widget (the width of the game's ring). The
  // frame stays on the screen and inside the panel in view, past which it is drawn on the widget.
  float framePad = 12;
  // Share of a slider's range moved by one key press.
  float sliderStep = 0.05f;

  // The focused widget, or null.
  hf::GameObject* focused() const { return focus_.get(); }
  // The layer in view, or null.
  const Layer* layerInView() const;

  void onUpdate() override;
  void onLateUpdate() override;

 private:
  bool reachable(hf::GameObject& o) const;
  std::vector<hf::GameObject*> candidates(const Layer& layer) const;
  void move(const std::vector<hf::GameObject*>& all, float dx, float dy);

  hf::Ref<hf::GameObject> focus_;
  const Layer* focusLayer_ = nullptr;
  bool keyboardInUse_ = false;
};

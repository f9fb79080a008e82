#pragma once
// The game's sounds, rendered by the synthesizer the first time each is asked for and shared
// (read-only) for the rest of the run. Loops end where they start, so they repeat without a click.
#include "engine/audio/AudioClip.h"

struct GameClips {
  static hf::AudioClipPtr buttonClick();   // short, bright tick of a button
  static hf::AudioClipPtr reverseBeep();   // 1 s loop: half a second of beep, half of quiet
  static hf::AudioClipPtr hitchClank();    // metal on metal as the trailer couples
  static hf::AudioClipPtr success();       // rising arpeggio
  static hf::AudioClipPtr failure();       // falling minor phrase
  static hf::AudioClipPtr engineLoop();    // 1 s loop of a diesel at idle
  static hf::AudioClipPtr musicLoop();     // 8 s loop of a calm tune
  static hf::AudioClipPtr horn();          // 0.5 s loop of a two-tone horn
  static hf::AudioClipPtr rain();          // 2 s loop of rain
  static hf::AudioClipPtr gate();          // a gate's motor swinging the arm, and its stop
};

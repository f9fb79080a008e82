#include "audio/GameClips.h"

#include "engine/audio/Synth.h"

#include <array>
#include <cmath>
#include <tuple>

using hf::Synth;
using hf::SynthNoise;
using hf::SynthNote;
using hf::Wave;

namespace {
// Every clip peaks here, leaving headroom for several to sound at once.
constexpr float kPeak = 0.8f;
}  // namespace

hf::AudioClipPtr GameClips::buttonClick() {
  static const hf::AudioClipPtr clip = [] {
    // A short, bright tick (a switch), well above every other sound of the game.
    Synth s(0.04);
    s.note({.length = 0.04, .freq = 4200, .freqEnd = 3600, .amp = 0.5f, .attack = 0.0005, .release = 0.01, .decay = 0.006});
    s.noise({.length = 0.012, .amp = 0.5f, .attack = 0.0003, .release = 0.006, .decay = 0.003, .highpassHz = 3500});
    return s.normalize(kPeak * 0.7f).clip("ButtonClick");
  }();
  return clip;
}

hf::AudioClipPtr GameClips::reverseBeep() {
  static const hf::AudioClipPtr clip = [] {
    // 1000 Hz fits whole cycles into the 0.5 s beep, so it starts and ends at zero.
    Synth s(1.0);
    s.note({.length = 0.5, .freq = 1000, .amp = 0.5f, .wave = Wave::Triangle, .attack = 0.005, .release = 0.01});
    s.note({.length = 0.5, .freq = 2000, .amp = 0.12f, .attack = 0.005, .release = 0.01});
    return s.normalize(kPeak * 0.8f).clip("ReverseBeep");
  }();
  return clip;
}

hf::AudioClipPtr GameClips::hitchClank() {
  static const hf::AudioClipPtr clip = [] {
    Synth s(0.7);
    // Inharmonic partials ring like struck steel; the second, softer hit is the pin dropping home.
    for (double hit : {0.0, 0.18}) {
      const float a = hit == 0.0 ? 1.0f : 0.5f;
      for (auto [f, amp, decay] : std::array<std::tuple<float, float, double>, 4>{
               {{523, 0.35f, 0.20}, {1410, 0.25f, 0.12}, {2270, 0.15f, 0.08}, {3190, 0.1f, 0.05}}})
        s.note({.start = hit, .length = 0.5, .freq = f, .amp = a * amp, .attack = 0.001, .release = 0.05, .decay = decay});
      s.noise({.start = hit, .length = 0.04, .amp = a * 0.5f, .attack = 0.0005, .release = 0.02, .highpassHz = 1500});
    }
    return s.normalize(kPeak).clip("HitchClank");
  }();
  return clip;
}

hf::AudioClipPtr GameClips::success() {
  static const hf::AudioClipPtr clip = [] {
    // C5 E5 G5 C6, the last held.
    Synth s(1.1);
    const std::array<float, 4> notes{523.25f, 659.25f, 783.99f, 1046.5f};
    for (std::size_t i = 0; i < notes.size(); ++i) {
      const double start = 0.12 * double(i);
      const double length = i + 1 == notes.size() ? 0.7 : 0.2;
      s.note({.start = start, .length = length, .freq = notes[i], .amp = 0.3f, .wave = Wave::Triangle,
              .attack = 0.01, .release = 0.15, .decay = 0.4});
      s.note({.start = start, .length = length, .freq = notes[i] * 2, .amp = 0.08f, .attack = 0.01, .release = 0.15, .decay = 0.3});
    }
    return s.normalize(kPeak).clip("Success");
  }();
  return clip;
}

hf::AudioClipPtr GameClips::failure() {
  static const hf::AudioClipPtr clip = [] {
    // G4, E♭4, C4, the last sagging a little: a phrase that sounds like "oh no".
    Synth s(1.2);
    const std::array<float, 3> notes{392.0f, 311.13f, 261.63f};
    for (std::size_t i = 0; i < notes.size(); ++i) {
      const bool last = i + 1 == notes.size();
      s.note({.start = 0.25 * double(i), .length = last ? 0.7 : 0.25, .freq = notes[i],
              .freqEnd = last ? notes[i] * 0.94f : 0.0f, .amp = 0.3f, .wave = Wave::Saw, .attack = 0.01,
              .release = last ? 0.3 : 0.05, .tremoloHz = last ? 6.0f : 0.0f, .tremoloDepth = 0.3f});
    }
    return s.normalize(kPeak * 0.8f).clip("Failure");
  }();
  return clip;
}

hf::AudioClipPtr GameClips::engineLoop() {
  static const hf::AudioClipPtr clip = [] {
    // A four-stroke four-cylinder at about 750 rpm fires 25 times a second; every partial is a whole
    // number of cycles a second, so the 1 s loop joins without a seam.
    Synth s(1.05);
    s.note({.length = 1.05, .freq = 25, .amp = 0.5f, .wave = Wave::Saw, .attack = 0, .release = 0, .tremoloHz = 25, .tremoloDepth = 0.8f});
    s.note({.length = 1.05, .freq = 50, .amp = 0.3f, .attack = 0, .release = 0, .tremoloHz = 25, .tremoloDepth = 0.6f});
    s.note({.length = 1.05, .freq = 75, .amp = 0.15f, .wave = Wave::Square, .attack = 0, .release = 0, .tremoloHz = 12, .tremoloDepth = 0.4f});
    s.noise({.length = 1.05, .amp = 0.25f, .attack = 0, .release = 0, .lowpassHz = 400});
    return s.seamless(0.05).normalize(kPeak * 0.7f).clip("EngineLoop");
  }();
  return clip;
}

hf::AudioClipPtr GameClips::musicLoop() {
  static const hf::AudioClipPtr clip = [] {
    // Four bars of 2 s at 120 bpm: C, A minor, F, G, with a bass on each beat and a plucked melody.
    Synth s(8.0);
    const std::array<std::array<float, 3>, 4> chords{{{261.63f, 329.63f, 392.0f},
                                                      {220.0f, 261.63f, 329.63f},
                                                      {174.61f, 220.0f, 261.63f},
                                                      {196.0f, 246.94f, 293.66f}}};
    const std::array<float, 16> melody{523.25f, 659.25f, 783.99f, 659.25f, 440.0f, 523.25f, 659.25f, 523.25f,
                                       349.23f, 440.0f, 523.25f, 440.0f, 392.0f, 493.88f, 587.33f, 493.88f};
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
      const double t0 = 2.0 * double(bar);
      for (float f : chords[bar])
        s.note({.start = t0, .length = 2.0, .freq = f, .amp = 0.08f, .wave = Wave::Triangle, .attack = 0.2, .release = 0.3});
      for (int beat = 0; beat < 4; ++beat)
        s.note({.start = t0 + 0.5 * beat, .length = 0.45, .freq = chords[bar][0] / 2, .amp = 0.25f,
                .attack = 0.01, .release = 0.1, .decay = 0.25});
      for (int k = 0; k < 4; ++k)
        s.note({.start = t0 + 0.5 * k, .length = 0.45, .freq = melody[bar * 4 + std::size_t(k)], .amp = 0.12f,
                .wave = Wave::Triangle, .attack = 0.005, .release = 0.1, .decay = 0.2});
    }
    return s.normalize(kPeak * 0.6f).clip("MusicLoop");
  }();
  return clip;
}

hf::AudioClipPtr GameClips::horn() {
  static const hf::AudioClipPtr clip = [] {
    // G4 and B4 played together; both fit whole cycles into 0.5 s (196 and 247). Their edges are
    // offset so the loop point is no sharper than any other edge of the tone.
    Synth s(0.5);
    s.note({.length = 0.5, .freq = 392, .amp = 0.3f, .wave = Wave::Square, .attack = 0, .release = 0});
    s.note({.length = 0.5, .freq = 494, .amp = 0.25f, .wave = Wave::Square, .attack = 0, .release = 0, .phase = 0.25});
    s.note({.length = 0.5, .freq = 784, .amp = 0.1f, .attack = 0, .release = 0});
    return s.normalize(kPeak * 0.6f).clip("Horn");
  }();
  return clip;
}

hf::AudioClipPtr GameClips::rain() {
  static const hf::AudioClipPtr clip = [] {
    Synth s(2.2, 48000, 7);
    s.noise({.length = 2.2, .amp = 0.6f, .attack = 0, .release = 0, .lowpassHz = 3000, .highpassHz = 300});
    // Drops: short bright ticks scattered through the loop at fixed, irregular times.
    for (int i = 0; i < 60; ++i) {
      const double t = std::fmod(i * 0.6180339887 * 2.1, 2.1);
      s.noise({.start = t, .length = 0.015, .amp = 0.3f, .attack = 0.001, .release = 0.01, .highpassHz = 2500});
    }
    return s.seamless(0.2).normalize(kPeak * 0.5f).clip("Rain");
  }();
  return clip;
}

hf::AudioClipPtr GameClips::gate() {
  static const hf::AudioClipPtr clip = [] {
    // The gate's motor: a buzzing whine that rises as the arm swings, the gearbox ticking under
    // it, and a dull stop at the end.
    Synth s(1.6, 48000, 11);
    s.note({.length = 1.3, .freq = 170, .freqEnd = 240, .amp = 0.3f, .wave = Wave::Square, .attack = 0.08, .release = 0.15});
    s.note({.length = 1.3, .freq = 340, .freqEnd = 480, .amp = 0.12f, .wave = Wave::Triangle, .attack = 0.08, .release = 0.15});
    for (int i = 0; i < 16; ++i)
      s.noise({.start = 0.05 + 0.075 * i, .length = 0.02, .amp = 0.25f, .attack = 0.001, .release = 0.01, .lowpassHz = 1500, .highpassHz = 300});
    s.note({.start = 1.3, .length = 0.3, .freq = 70, .freqEnd = 55, .amp = 0.7f, .attack = 0.002, .release = 0.1, .decay = 0.08});
    s.noise({.start = 1.3, .length = 0.08, .amp = 0.3f, .attack = 0.001, .release = 0.04, .lowpassHz = 600});
    return s.normalize(kPeak * 0.8f).clip("Gate");
  }();
  return clip;
}

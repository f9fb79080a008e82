#pragma once
// The game's music, composed while it plays: a calm piece for the menus and a livelier one with
// drums for the levels. Each is written in sections of eight bars whose chords, key, tunes and
// instruments are drawn afresh from a seeded generator, so it does not come round to the same
// minute twice. The music source plays it as its generator; setMood() crossfades from one piece to
// the other over two seconds.
#include "engine/audio/AudioGenerator.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class Soundtrack : public hf::AudioGenerator {
 public:
  enum class Mood { Menu, Level };

  explicit Soundtrack(std::uint32_t seed = 1, Mood mood = Mood::Menu);
  ~Soundtrack() override;

  // From any thread; takes effect at the next block.
  void setMood(Mood mood);
  Mood mood() const;

  void render(float* mono, int frames, int sampleRate) override;

 private:
  class Piece;
  std::unique_ptr<Piece> pieces_[2];  // menu, level
  std::atomic<int> mood_;
  // Mixing thread: each piece's share of the mix now; the samples made at the pieces' rate and
  // not yet passed, and how far into them the output has come (in their samples).
  float gain_[2];
  std::vector<float> made_;
  double at_ = 0;
};

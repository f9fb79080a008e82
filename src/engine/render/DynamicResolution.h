#pragma once
// Keeps the lowest quality level's frames within their time: when frames take longer than the
// budget the 3D scene is drawn with fewer pixels, and when they are well within it again, with more,
// never past the level's own size and never below the floor that keeps the picture readable. The
// interface is not affected: it is always drawn at the window's full size.
namespace hf {

class DynamicResolution {
 public:
  struct Settings {
    double budget = 1.0 / 60;   // seconds a frame may take
    float floor = 0.5f;         // smallest fraction of the window's width (and height) drawn
    float step = 0.04f;         // change of that fraction at a time
    int framesPerChange = 15;   // frames measured before each decision
    double headroom = 0.8;      // frames under this share of the budget may have more pixels
  };

  DynamicResolution() = default;
  explicit DynamicResolution(const Settings& s) : settings_(s) {}

  // Notes how long the last frame took to make (its work, not the wait of a frame limiter).
  void frameTook(double seconds);
  // The fraction of the window's width (and height) to draw the scene at this frame, given the
  // level's own fraction `full`: between the floor and `full` (`full` itself when it is at or below
  // the floor).
  float scale(float full);
  // Back to the level's own size (another level or window: earlier timings say nothing about it).
  void reset();

 private:
  Settings settings_;
  float reduction_ = 0;  // taken off the level's own fraction
  float range_ = 1;      // how far that can go: from the level's own fraction down to the floor
  double sum_ = 0;
  double longest_ = 0;
  int frames_ = 0;
};

}  // namespace hf

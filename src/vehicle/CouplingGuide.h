#pragma once
// The coupling guide on the driving panel: while the tractor stands in the hitch zone it shows how
// far the tractor's heading is off the line the zone asks for, in degrees, how far the tow ball is
// to the side of the load's drawbar eye and the gap between them, in metres; each turns green once it
// is within reach of coupling (the heading close enough for the probe to look, the ball close enough
// to the line, the gap short enough for the probe's ray). Outside the zone, or once the load is
// found, the guide is hidden.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class CouplingGuide : public hf::Component {
 public:
  // Shown while the tractor is in the hitch zone; holds the two texts.
  hf::Ref<hf::GameObject> GuidePanel;
  // "Heading 1.8°, steer right" (the way to steer to put it in line) and "Gap 0.42 m".
  hf::Ref<hf::Text> HeadingText;
  hf::Ref<hf::Text> GapText;
  // "Sideways 1.3 m, steer left" (the way to steer to bring the ball across to the eye; only the
  // figure once the ball is within SidewaysReach of the line). May be null.
  hf::Ref<hf::Text> SidewaysText;
  hf::Vec4 WithinReachColour{0.25f, 0.9f, 0.3f, 1};
  hf::Vec4 OutOfReachColour{1, 1, 1, 1};
  // Within reach: a heading error below HeadingReach degrees (the zone's own test, a dot product of
  // its forward and the tractor's above 0.999), and a gap of GapReach metres or less.
  float HeadingReach = 2.56f;
  float GapReach = 0.3f;
  float SidewaysReach = 0.2f;

  // Readings of the last frame (also for an automatic driver). Heading error in degrees, positive
  // when the tractor's nose points to the right of the zone's line; NaN outside a zone.
  float headingError() const { return heading_; }
  // Tow ball to drawbar eye, metres; NaN when there is no load to measure against.
  float gap() const { return gap_; }
  // Sideways offset of the tow ball from the eye across the zone's line, metres (positive: the
  // ball lies to the right of the eye seen from the driver's seat); NaN like gap().
  float lateralOffset() const { return lateral_; }
  bool headingWithinReach() const;
  bool gapWithinReach() const;
  bool sidewaysWithinReach() const;

  void onUpdate() override;

 private:
  void measure();
  float heading_ = 0;
  float gap_ = 0;
  float lateral_ = 0;
};

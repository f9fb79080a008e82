#include "vehicle/CouplingGuide.h"

#include "engine/physics/ConfigurableJoint.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/ui/Text.h"
#include "vehicle/GamePlay.h"
#include "vehicle/TrailerAttach.h"
#include "vehicle/TrailerAttachPoint.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// Heading about the vertical, degrees: 0 along +Z, growing towards +X (to the right).
float headingOf(const hf::Vec3& forward) { return glm::degrees(std::atan2(forward.x, forward.z)); }

float wrapDegrees(float d) {
  d = std::fmod(d + 180.0f, 360.0f);
  if (d < 0) d += 360.0f;
  return d - 180.0f;
}

}  // namespace

bool CouplingGuide::headingWithinReach() const { return std::isfinite(heading_) && std::fabs(heading_) < HeadingReach; }

bool CouplingGuide::gapWithinReach() const { return std::isfinite(gap_) && gap_ <= GapReach; }

bool CouplingGuide::sidewaysWithinReach() const {
  return std::isfinite(lateral_) && std::fabs(lateral_) < SidewaysReach;
}

void CouplingGuide::measure() {
  heading_ = gap_ = lateral_ = kNone;
  GamePlay* tractor = GamePlay::Instance;
  hf::GameObject* zone = tractor ? tractor->currentHitchZone() : nullptr;
  TrailerAttach* probe = TrailerAttach::Instance;
  // Only while backing up in the zone: once the probe has found the load there is nothing to guide.
  if (!zone || !tractor->IsInAttachingPointParking || !probe || probe->IsAttached ||
      !probe->gameObject().activeInHierarchy())
    return;
  const hf::Vec3 zoneForward = zone->transform().forward();
  heading_ = wrapDegrees(headingOf(tractor->transform().forward()) - headingOf(zoneForward));

  TrailerAttachPoint* point = TrailerAttachPoint::Instance;
  if (!point || !point->gameObject().activeInHierarchy()) return;
  // The drawbar eye is where the load's joint is anchored.
  const hf::ConfigurableJoint* joint = point->AttachingJoint.get();
  const hf::Vec3 eye = joint ? joint->worldAnchor() : point->transform().position();
  const hf::Vec3 ball = probe->transform().position();
  const hf::Vec3 apart{ball.x - eye.x, 0, ball.z - eye.z};
  gap_ = glm::length(apart);
  const hf::Vec3 zoneRight = zone->transform().right();
  lateral_ = glm::dot(apart, glm::normalize(hf::Vec3{zoneRight.x, 0, zoneRight.z}));
}

void CouplingGuide::onUpdate() {
  measure();
  const bool shown = std::isfinite(heading_);
  if (GuidePanel && GuidePanel.get() != &gameObject()) GuidePanel->setActive(shown);
  if (!shown) return;
  if (hf::Text* text = HeadingText.get()) {
    // The guide names the way to steer, which reads the same from behind the tractor and in the
    // view over the roof (there the nose's right is the picture's left). Backing up, steering
    // towards the nose's side brings it back in line; rolling forwards, the other way.
    const float off = std::fabs(heading_);
    const auto* vc = GamePlay::Instance ? GamePlay::Instance->gameObject().getComponent<hf::VehicleController>() : nullptr;
    const bool forwards = vc && vc->forwardSpeed() > 0.3f;
    const bool steerRight = (heading_ > 0) != forwards;
    const char* steer = off < 0.05f ? "" : steerRight ? ", steer right" : ", steer left";
    text->text = fmt::format("Heading {:.1f}°{}", off, steer);
    text->color = headingWithinReach() ? WithinReachColour : OutOfReachColour;
  }
  if (hf::Text* text = SidewaysText.get()) {
    // The ball right of the eye must go left: steering left takes it there both backing up (the
    // tail swings left) and pulling ahead to try again (the tractor turns left).
    if (!std::isfinite(lateral_))
      text->text = "Sideways --";
    else if (sidewaysWithinReach())
      text->text = fmt::format("Sideways {:.1f} m", std::fabs(lateral_));
    else
      text->text = fmt::format("Sideways {:.1f} m, steer {}", std::fabs(lateral_), lateral_ > 0 ? "left" : "right");
    text->color = sidewaysWithinReach() ? WithinReachColour : OutOfReachColour;
  }
  if (hf::Text* text = GapText.get()) {
    text->text = std::isfinite(gap_) ? fmt::format("Gap {:.2f} m", gap_) : std::string("Gap --");
    text->color = gapWithinReach() ? WithinReachColour : OutOfReachColour;
  }
}

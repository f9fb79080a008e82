#pragma once
// What the "GamePlay" recipe authors besides the level file: camera distances, the hitch's reach,
// the minimap's corner, the interface's places (canvas units of the 1920x1080 layout) and colours.
#include "engine/core/Math.h"
#include "scenes/LevelFile.h"
#include "scenes/Vehicles.h"

namespace scenes::gameplay::layout {

// --- hitching
// The hitch zone reaches this far (metres) past the hitch pose towards the load; the rest of its
// length lies away from the load, where the tractor backs in from.
inline constexpr float kHitchZoneOverhang = 1;
// The probe's ray, metres behind the tow ball: the tractor is stopped that far short of the eye.
inline constexpr float kRayCastDistance = 0.6f;
// Metres across the load's hitch guide, the volume tagged "Trailer" from its eye back to its deck.
inline constexpr float kHitchGuideWidth = 2.6f;

// --- cameras
inline constexpr float kFollowDistance = 9;   // metres behind the tractor
inline constexpr float kFollowHeight = 3.5f;  // metres above it
inline constexpr float kBodyCameraDistance = 14;  // the towing view, tractor and load together
inline constexpr float kBodyCameraHeight = 5.5f;
inline constexpr float kTowDistance = 13;
inline constexpr float kTowHeight = 5;
// The minimap: on the left under the top row of buttons, square on a 16:9 screen; metres above the
// tractor.
inline const hf::Vec4 kMinimapRect{0.012f, 0.45f, 0.19f, 0.34f};
inline constexpr float kMinimapHeight = 70;

// --- world
inline constexpr float kRoadSideWidth = 1.2f;  // metres of verge along each side of the road

// The drawbar eye (or tow frame eye) ahead of a load's pivot, metres.
inline float loadEyeOffsetOf(levels::LoadKind kind) {
  switch (kind) {
    case levels::LoadKind::Flatbed: return trailerEyeOffset(TrailerKind::Flatbed);
    case levels::LoadKind::Hay: return trailerEyeOffset(TrailerKind::HayBales);
    case levels::LoadKind::Tipper: return trailerEyeOffset(TrailerKind::Tipper);
    case levels::LoadKind::Tanker: return trailerEyeOffset(TrailerKind::Tanker);
    case levels::LoadKind::Logs: return trailerEyeOffset(TrailerKind::Logs);
    case levels::LoadKind::Car: return towedCarEyeOffset(RoadVehicleKind::Car);
    case levels::LoadKind::Bus: return towedCarEyeOffset(RoadVehicleKind::Bus);
  }
  return trailerEyeOffset(TrailerKind::Flatbed);
}

// How far ahead of the load's pivot, along its heading, the pivot of tractor 0..2 stands when its tow
// ball is on the eye, metres: the hitch pose (the tractor's parking marker).
inline float hitchReach(levels::LoadKind kind, int tractorIndex) {
  return loadEyeOffsetOf(kind) + tractorHitchOffset(tractorIndex);
}

// How far ahead of the hitch pose, along the load's heading, the hitch zone's centre lies, metres.
inline float hitchZoneCentreAhead(float zoneLength) { return zoneLength * 0.5f - kHitchZoneOverhang; }

}  // namespace scenes::gameplay::layout

namespace scenes::gameplay {
inline float loadEyeOffset(levels::LoadKind kind) { return layout::loadEyeOffsetOf(kind); }
}  // namespace scenes::gameplay

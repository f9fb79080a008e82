#pragma once
// Where things stand on the test track, world metres (+Z forward, +X right, +Y up). Shared by the
// recipe and the tests that drive it.
#include "engine/core/Math.h"
#include "scenes/Vehicles.h"

#include <cmath>

namespace scenes::track {

inline constexpr float kGroundSize = 300;
// The trailer (a flatbed) faces +Z with its drawbar eye ahead of its pivot.
inline const hf::Vec3 kTrailerPosition{0, 0, -30};
inline const float kTrailerEyeZ = kTrailerPosition.z + trailerEyeOffset(TrailerKind::Flatbed);
// The hitch zone: the pivot of the tractor (style 0), its tow ball on the eye, lands in its middle.
inline const float kTractorHitchOffset = tractorHitchOffset(0);
inline const hf::Vec3 kHitchZoneCenter{0, 1, kTrailerEyeZ + kTractorHitchOffset + 0.05f};
inline const hf::Vec3 kHitchZoneSize{3, 2, 4};
// The tractor starts ahead of the zone, off to one side and turned a little.
inline const hf::Vec3 kTractorStart{1.2f, 0, -12};
inline constexpr float kTractorStartHeading = 6;  // degrees

// The road from the hitch runs along +Z to z = 10, turns right and climbs along +X.
inline constexpr float kRoadZ = 14;
inline constexpr float kRoadWidth = 14;
inline constexpr float kRampStartX = 30;
inline constexpr float kRampEndX = 70;
inline constexpr float kSlopeDegrees = 12;
inline constexpr float kPlateauLength = 50;
inline float plateauHeight() { return (kRampEndX - kRampStartX) * std::tan(kSlopeDegrees * 3.14159265f / 180); }
inline const hf::Vec3 kParkingCenter{100, 0, kRoadZ};  // y is set from the plateau in the recipe
inline const hf::Vec3 kGatePosition{-20, 1.5f, 0};

}  // namespace scenes::track

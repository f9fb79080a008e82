#pragma once
// The farm that the boot screen and the menu stand in: sky, sun, a field of grass, trees, a barn
// and fences around the middle (the origin), where the menu puts its tractor stand.
namespace hf {
class World;
}

namespace scenes {

// `detail` false: the field, the sky and the sun only (the boot screen, which must come up fast).
void buildFarmScenery(hf::World& world, bool detail);
// The farm's field is a square of this side (metres), centred on the origin.
inline constexpr float kFarmFieldSize = 400;

}  // namespace scenes

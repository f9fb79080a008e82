#pragma once
// The player's side of the test track: the on-foot walker beside the tractor with its stick and
// look area, and the driving canvas (steering buttons or wheel, gas, brake, gear selector, style
// switch). The walker gets in with the enter button inside the tractor's entry volume and out again
// with the exit button, as a sandbox for both sets of controls.
namespace hf {
class GameObject;
class World;
}  // namespace hf

namespace scenes {

void addTestTrackActors(hf::World& world, hf::GameObject& tractor);

}  // namespace scenes

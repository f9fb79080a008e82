#pragma once
// The game's models, composed from generated meshes: tractors, trailers, cars, a bus, gates with
// arms, trees, houses, fences and stones. Each builds a hierarchy of objects with mesh renderers
// below one root (+Z forward, +Y up, the root on the ground under the model's centre); colliders,
// bodies and behaviours are added by the scene that places the model. Scenery is marked static so
// that the renderer merges it; vehicles and gate arms move and are not.
#include "engine/core/Math.h"
#include "engine/render/Material.h"

#include <array>
#include <string>
#include <vector>

namespace hf {
class GameObject;
class World;
}  // namespace hf

namespace scenes {

// One shared material per name, so that every model painted alike is drawn in one batch.
hf::MaterialRef paint(const std::string& name, const hf::Vec4& colour);

struct VehicleModel {
  hf::GameObject* root = nullptr;
  hf::GameObject* body = nullptr;
  // Wheel hubs (spin about local X, steer about local Y): front left, front right, rear left, rear right.
  std::array<hf::GameObject*, 4> wheels{};
  std::array<float, 4> wheelRadius{};  // metres
  hf::GameObject* hitchPoint = nullptr;   // tow ball (tractors) or drawbar eye (trailers)
  hf::GameObject* headlights = nullptr;   // beams and lamp glow, inactive as built
  hf::GameObject* lights = nullptr;       // tail and side lamps, inactive as built
  hf::GameObject* exhaust = nullptr;      // top of the exhaust pipe (tractors)
  hf::GameObject* driverSeat = nullptr;   // eye point of the driver's view
  hf::Vec3 size{0};                       // metres, width x height x length
};

// Tractor styles 0..2: the three tractors of the garage.
VehicleModel buildTractor(hf::World& world, const std::string& name, int style, hf::GameObject* parent = nullptr);

enum class TrailerKind { Flatbed, HayBales, Tipper, Tanker, Logs };
VehicleModel buildTrailer(hf::World& world, const std::string& name, TrailerKind kind, hf::GameObject* parent = nullptr);

VehicleModel buildCar(hf::World& world, const std::string& name, const hf::Vec4& colour, hf::GameObject* parent = nullptr);
VehicleModel buildBus(hf::World& world, const std::string& name, hf::GameObject* parent = nullptr);

struct GateModel {
  hf::GameObject* root = nullptr;
  // Hinged at the left post; turning it about its local Z by +90° raises it.
  hf::GameObject* arm = nullptr;
  float width = 0;  // metres between the posts
};
GateModel buildGate(hf::World& world, const std::string& name, float width, hf::GameObject* parent = nullptr);

enum class TreeLook { Green, Snow, Rain };
// A pine when `pine`, else a round leafy tree; `height` in metres.
hf::GameObject* buildTree(hf::World& world, const std::string& name, TreeLook look, bool pine, float height,
                          hf::GameObject* parent = nullptr);

// Walls of `size` (x, y, z metres) with a pitched roof, a door on the +Z side and windows.
hf::GameObject* buildHouse(hf::World& world, const std::string& name, const hf::Vec3& size, const hf::Vec4& wall,
                           const hf::Vec4& roof, hf::GameObject* parent = nullptr);

// Posts every 2 m along +X with two rails; `length` metres.
hf::GameObject* buildFence(hf::World& world, const std::string& name, float length, hf::GameObject* parent = nullptr);

// A rough boulder of about `size` metres; `seed` varies its shape.
hf::GameObject* buildStone(hf::World& world, const std::string& name, float size, int seed,
                           hf::GameObject* parent = nullptr);

}  // namespace scenes

namespace scenes {

// "ModelShowroom": every model on a green field under the sun, for looking at them (--scene).
void buildModelShowroom(hf::World& world);

}  // namespace scenes

#pragma once
// Bool parameters driving named motions of an object's parts, in game time.
//
// A motion moves one part between a rest pose and an end pose (local position and rotation) while its
// bool parameter says so: a gate arm swings open while "GateOpen" is true and swings back once it is
// false. Reversing half way turns back from where the part is.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace hf {

class GameObject;

struct Motion {
  std::string name;             // "GateArmOpen"
  std::string parameter;        // bool that plays it forwards while true
  Ref<GameObject> part;         // the moving part; null moves the animator's own object
  Vec3 restPosition{0, 0, 0};   // local, world units
  Vec3 restEuler{0, 0, 0};      // local, degrees
  Vec3 endPosition{0, 0, 0};
  Vec3 endEuler{0, 0, 0};
  float seconds = 1;            // from rest to end, game seconds
};

class Animator : public Component {
 public:
  // Declares a bool parameter with its starting value.
  void addBool(const std::string& name, bool value = false);
  // Setting a parameter that was never declared logs one line (once per name) and does nothing.
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  bool hasParameter(std::string_view name) const;

  // Adds a motion; its parameter is declared if needed. The part takes the rest pose at once.
  void addMotion(Motion m);
  // A part turning in place (a gate arm on its hinge): rest is its local pose now, the end pose turns
  // it to `endEuler` (local degrees).
  void addSwing(const std::string& name, const std::string& parameter, GameObject& part, const Vec3& endEuler,
                float seconds);
  // 0 at rest, 1 at the end pose; -1 for an unknown motion.
  float progress(std::string_view motion) const;
  const std::vector<Motion>& motions() const { return motions_; }

  // Advances every motion by `dt` game seconds.
  void advance(float dt);
  void onUpdate() override;

 private:
  void apply(std::size_t i);

  std::map<std::string, bool, std::less<>> bools_;
  std::vector<Motion> motions_;
  std::vector<float> progress_;
  std::set<std::string, std::less<>> warned_;
};

}  // namespace hf

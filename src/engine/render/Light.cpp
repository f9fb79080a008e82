/*
 * Takes a light's direction from its object's transform at each call.
 */
#include "engine/render/Light.h"

#include "engine/core/GameObject.h"

namespace hf {

Vec3 Light::direction() const { return transform().forward(); }

}  // namespace hf

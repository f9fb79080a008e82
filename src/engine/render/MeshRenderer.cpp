/*
 * Encloses a mesh in a world-space box by moving the eight corners of its local box, which can
 * come out looser than the mesh when the object is turned.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"

namespace hf {

Bounds MeshRenderer::worldBounds() const {
  if (!mesh) return {transform().position(), transform().position()};
  const Bounds local = mesh->bounds();
  const Mat4 m = transform().localToWorld();
  Bounds out;
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner((i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
                      (i & 4) ? local.max.z : local.min.z);
    const Vec3 p(m * Vec4(corner, 1));
    if (i == 0) out = {p, p};
    else out.include(p);
  }
  return out;
}

}  // namespace hf

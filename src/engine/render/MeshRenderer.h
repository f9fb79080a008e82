#pragma once
// Draws a mesh at its object's pose with a material. Renderers marked static never move once
// shown, so the window renderer merges them into a few large draws per material.
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace hf {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshRef m, MaterialRef mat, bool isStatic_ = false)
      : mesh(std::move(m)), material(std::move(mat)), isStatic(isStatic_) {}

  MeshRef mesh;
  MaterialRef material;     // shared: changing it changes every renderer that uses it
  bool castShadows = true;
  bool receiveShadows = true;
  bool isStatic = false;

  // World-space box around the mesh at the object's pose.
  Bounds worldBounds() const;
};

}  // namespace hf

#pragma once
// How a surface looks: a shader, a colour and textures by property name ("_MainTex"), shared by
// every renderer that uses it, so swapping a texture changes every object drawn with it.
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace hf {

enum class ShaderKind {
  Lit,          // diffuse lighting with shadows and fog
  Unlit,        // colour times texture, fog
  Transparent,  // lit, alpha blended, drawn after opaque objects
  Sky,          // a vertical gradient with a sun (the sky material)
};

class Material {
 public:
  explicit Material(std::string n = "Material", ShaderKind k = ShaderKind::Lit) : name(std::move(n)), shader(k) {}

  std::string name;
  ShaderKind shader = ShaderKind::Lit;
  Vec4 color{1, 1, 1, 1};       // the "_Color" tint, linear 0..1
  Vec3 emission{0, 0, 0};       // added after lighting (lamps, headlight glow)
  Vec2 textureScale{1, 1};      // tiling of "_MainTex"

  // Textures by property name; "_MainTex" is the one the shaders sample.
  void setTexture(std::string_view property, TextureRef texture);
  TextureRef texture(std::string_view property) const;
  TextureRef mainTexture() const { return texture("_MainTex"); }
  void setMainTexture(TextureRef t) { setTexture("_MainTex", std::move(t)); }
  // Named colours and numbers of the sky and other shaders ("_SkyTint", "_SunSize").
  void setColor(std::string_view property, const Vec4& c);
  Vec4 getColor(std::string_view property, const Vec4& fallback = Vec4(1)) const;
  void setFloat(std::string_view property, float v);
  float getFloat(std::string_view property, float fallback = 0) const;

  // Counts every change, so that a renderer caching state per material knows when to look again.
  std::uint64_t revision() const { return revision_; }

 private:
  std::map<std::string, TextureRef, std::less<>> textures_;
  std::map<std::string, Vec4, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::uint64_t revision_ = 0;
};

using MaterialRef = std::shared_ptr<Material>;

inline MaterialRef makeMaterial(std::string name, const Vec4& color, TextureRef mainTex = nullptr,
                                ShaderKind kind = ShaderKind::Lit) {
  auto m = std::make_shared<Material>(std::move(name), kind);
  m->color = color;
  if (mainTex) m->setMainTexture(std::move(mainTex));
  return m;
}

}  // namespace hf

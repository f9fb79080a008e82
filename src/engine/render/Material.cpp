/*
 * Stores a material's textures, colours and numbers by property name. Each setter raises a shared
 * revision, even when the value is unchanged, so a differing revision shows that a setter ran.
 */
#include "engine/render/Material.h"

namespace hf {

void Material::setTexture(std::string_view property, TextureRef texture) {
  textures_[std::string(property)] = std::move(texture);
  ++revision_;
}

TextureRef Material::texture(std::string_view property) const {
  auto it = textures_.find(property);
  // An unset property and one set to a null texture look the same to the caller.
  return it == textures_.end() ? nullptr : it->second;
}

void Material::setColor(std::string_view property, const Vec4& c) {
  if (property == "_Color") color = c;
  else colors_[std::string(property)] = c;
  ++revision_;
}

Vec4 Material::getColor(std::string_view property, const Vec4& fallback) const {
  // "_Color" lives in its own field, so the fallback is never used for it.
  if (property == "_Color") return color;
  auto it = colors_.find(property);
  return it == colors_.end() ? fallback : it->second;
}

void Material::setFloat(std::string_view property, float v) {
  floats_[std::string(property)] = v;
  ++revision_;
}

float Material::getFloat(std::string_view property, float fallback) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? fallback : it->second;
}

}  // namespace hf

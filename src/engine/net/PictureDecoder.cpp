#include "engine/net/PictureDecoder.h"

#include <stb/stb_image.h>

#include <climits>
#include <cstring>

namespace hf {
namespace {

// Only the two formats the feed serves; stb_image's other decoders stay out of reach of the network.
bool isPngOrJpeg(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static const std::uint8_t jpeg[3] = {0xff, 0xd8, 0xff};
  if (size >= sizeof png && std::memcmp(data, png, sizeof png) == 0) return true;
  return size >= sizeof jpeg && std::memcmp(data, jpeg, sizeof jpeg) == 0;
}

}  // namespace

std::shared_ptr<Picture> decodePicture(const std::uint8_t* data, std::size_t size) {
  if (!data || size > static_cast<std::size_t>(INT_MAX) || !isPngOrJpeg(data, size)) return nullptr;
  const int len = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &channels)) return nullptr;
  if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) return nullptr;
  stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
  if (!pixels) return nullptr;
  std::shared_ptr<Picture> picture;
  // The header and the decoder agree on the size unless the file lies; trust neither beyond the bound.
  if (w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide) {
    picture = std::make_shared<Picture>();
    picture->width = w;
    picture->height = h;
    picture->rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
  }
  stbi_image_free(pixels);
  return picture;
}

}  // namespace hf

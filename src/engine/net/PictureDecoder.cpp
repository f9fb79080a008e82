#include "engine/net/PictureDecoder.h"

#include <stb/stb_image.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace hf {
namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t kJpegSignature[3] = {0xff, 0xd8, 0xff};

template <std::size_t N>
bool startsWith(const std::uint8_t* data, std::size_t size, const std::uint8_t (&signature)[N]) {
  return size >= N && std::memcmp(data, signature, N) == 0;
}
bool isPng(const std::uint8_t* data, std::size_t size) { return startsWith(data, size, kPngSignature); }
bool isJpeg(const std::uint8_t* data, std::size_t size) { return startsWith(data, size, kJpegSignature); }

std::uint32_t bigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Bytes of filtered rows (one filter byte per row) that a PNG with this header inflates to, or 0 for a
// header we do not take.
std::uint64_t pngRawSize(std::uint32_t w, std::uint32_t h, int depth, int colorType, int interlace) {
  if (w == 0 || h == 0 || w > static_cast<std::uint32_t>(kMaxPictureSide) ||
      h > static_cast<std::uint32_t>(kMaxPictureSide))
    return 0;
  int channels = 0;
  switch (colorType) {
    case 0: channels = 1; break;  // grey
    case 2: channels = 3; break;  // RGB
    case 3: channels = 1; break;  // palette
    case 4: channels = 2; break;  // grey and alpha
    case 6: channels = 4; break;  // RGBA
    default: return 0;
  }
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return 0;
  auto rows = [&](std::uint64_t pw, std::uint64_t ph) -> std::uint64_t {
    if (pw == 0 || ph == 0) return 0;
    return ph * ((pw * channels * depth + 7) / 8 + 1);
  };
  if (interlace == 0) return rows(w, h);
  if (interlace != 1) return 0;
  // Adam7: seven passes over sub-grids given by their origin and spacing.
  static const int pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::uint64_t total = 0;
  for (const auto& p : pass) {
    const std::uint64_t pw = w > static_cast<std::uint32_t>(p[0]) ? (w - p[0] + p[2] - 1) / p[2] : 0;
    const std::uint64_t ph = h > static_cast<std::uint32_t>(p[1]) ? (h - p[1] + p[3] - 1) / p[3] : 0;
    total += rows(pw, ph);
  }
  return total;
}

}  // namespace

bool pngWithinBounds(const std::uint8_t* data, std::size_t size) {
  if (!data || !isPng(data, size) || size > static_cast<std::size_t>(INT_MAX)) return false;
  std::size_t pos = 8;
  std::uint64_t rawSize = 0;
  std::string pixelData;
  for (;;) {
    // Every chunk has a length, a type and a checksum around its data, all inside the file.
    if (size - pos < 12) return false;
    const std::uint32_t length = bigEndian32(data + pos);
    if (length > size - pos - 12) return false;
    const std::uint8_t* type = data + pos + 4;
    const std::uint8_t* body = data + pos + 8;
    if (rawSize == 0) {
      if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return false;
      rawSize = pngRawSize(bigEndian32(body), bigEndian32(body + 4), body[8], body[9], body[12]);
      if (rawSize == 0) return false;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      pixelData.append(reinterpret_cast<const char*>(body), length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
    pos += 12 + static_cast<std::size_t>(length);
  }
  if (pixelData.empty()) return false;
  // A fixed buffer: the inflater fails instead of growing when the stream runs past the picture.
  std::vector<char> rows(static_cast<std::size_t>(rawSize));
  const int inflated = stbi_zlib_decode_buffer(rows.data(), static_cast<int>(rawSize), pixelData.data(),
                                               static_cast<int>(pixelData.size()));
  return inflated == static_cast<int>(rawSize);
}

std::shared_ptr<Picture> decodePicture(const std::uint8_t* data, std::size_t size) {
  if (!data || size > static_cast<std::size_t>(INT_MAX)) return nullptr;
  // Only the two formats the feed serves; stb_image's other decoders stay out of reach of the network.
  if (isPng(data, size)) {
    if (!pngWithinBounds(data, size)) return nullptr;
  } else if (!isJpeg(data, size)) {
    return nullptr;
  }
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

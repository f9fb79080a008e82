#pragma once
// Pictures from the network: PNG and JPEG files decoded to RGBA8.
#include "engine/core/Picture.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace hf {

// Largest width or height we decode, in pixels (a 4096x4096 picture is 64 MiB of RGBA).
inline constexpr int kMaxPictureSide = 4096;

// Null when the bytes are not a PNG or JPEG file, are damaged, or the picture is larger than
// kMaxPictureSide on a side (checked from the header, before any pixel memory is taken).
std::shared_ptr<Picture> decodePicture(const std::uint8_t* data, std::size_t size);

// True when a PNG file's chunks all fit inside it and its pixel data inflates to exactly the bytes its
// header asks for. stb_image grows its buffers to whatever a file claims (a chunk length, a deflate
// stream that runs on past the picture), so a PNG from the network passes this before stb sees it.
bool pngWithinBounds(const std::uint8_t* data, std::size_t size);

}  // namespace hf

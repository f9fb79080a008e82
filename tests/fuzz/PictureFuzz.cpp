// Pictures come from the network: any bytes decode to nothing or to a bounded, complete picture.
#include "engine/net/PictureDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto picture = hf::decodePicture(data, size);
  if (!picture) return 0;
  if (picture->width <= 0 || picture->height <= 0 || picture->width > hf::kMaxPictureSide ||
      picture->height > hf::kMaxPictureSide)
    std::abort();
  if (picture->rgba.size() != static_cast<std::size_t>(picture->width) * picture->height * 4) std::abort();
  return 0;
}

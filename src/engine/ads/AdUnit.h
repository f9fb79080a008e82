#pragma once
// The state of one ad object (a banner view, an interstitial, the rewarded video) that the object
// and its provider share. Flags are atomic: a provider may fill an ad from a thread of its own.
#include "engine/ads/AdTypes.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace hf::ads {

struct AdUnit {
  AdUnit(std::uint64_t id, AdFormat format, std::string adUnitId)
      : id(id), format(format), adUnitId(std::move(adUnitId)) {}

  const std::uint64_t id;  // unique in the service, in creation order
  const AdFormat format;
  // Written on the main thread only (the rewarded video takes a new one with each load).
  std::string adUnitId;
  // Banners only: the size asked for (resolved for the screen) and the position.
  AdSize size;
  AdPosition position = AdPosition::Top;

  std::atomic<bool> loaded{false};
  std::atomic<bool> visible{false};    // banners: shown by the game
  std::atomic<bool> destroyed{false};  // banners: nothing shows it again
};

}  // namespace hf::ads

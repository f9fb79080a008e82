/*
 * Fetches the service first, because the shared unit is made through it.
 */
#include "engine/ads/AdObject.h"

#include "engine/ads/Service.h"

namespace hf::ads {

AdObject::AdObject(AdFormat format, std::string adUnitId)
    : service_(service()), unit_(service_.newUnit(format, std::move(adUnitId))) {}

}  // namespace hf::ads

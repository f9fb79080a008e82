/*
 * Picks a random advert from a parsed feed and copies out its two links, leaving the caller's CPAd
 * untouched unless the result is Picked.
 */
#include "promo/CPFeed.h"

#include "engine/core/Random.h"

CPPick PickAd(const hf::XmlDocument& xml, CPAd& ad) {
  const std::vector<hf::XmlElement> ads = xml.elementsByName("ad");
  if (ads.empty()) return CPPick::NoAdNode;
  // With three adverts the index is 0, 1 or 2.
  const hf::XmlElement& chosen = ads[static_cast<std::size_t>(hf::Random::range(0, static_cast<int>(ads.size())))];
  const hf::XmlElement storeLink = chosen.child("adstorelink");
  const hf::XmlElement imageLink = chosen.child("adimagelink");
  if (!storeLink || !imageLink) return CPPick::MissingLink;
  ad.StoreLink = storeLink.innerText();
  ad.ImageLink = imageLink.innerText();
  return CPPick::Picked;
}

#pragma once
// Reading one advert out of a promotion feed, the same for the icon and the pop-up.
#include "engine/net/XmlDocument.h"

#include <string>

// The two links of an advert, as written in the feed (not trimmed).
struct CPAd {
  std::string StoreLink;  // text of its first `adstorelink` child
  std::string ImageLink;  // text of its first `adimagelink` child
};

enum class CPPick {
  Picked,
  NoAdNode,     // the feed has no `ad` element at any depth
  MissingLink,  // the chosen `ad` lacks one of its two child elements
};

// Picks one of the feed's `ad` elements uniformly with the game's seeded random (each call afresh).
CPPick PickAd(const hf::XmlDocument& xml, CPAd& ad);

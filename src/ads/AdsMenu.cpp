/*
 * Remembers the published menu beside a weak reference to its component, so a destroyed menu reads
 * as null.
 */
#include "ads/AdsMenu.h"

std::weak_ptr<hf::Component> AdsMenu::component_;
AdsMenu* AdsMenu::menu_ = nullptr;

void AdsMenu::Publish(hf::Component& component, AdsMenu& menu) {
  component_ = component.weak_from_this();
  menu_ = &menu;
}

AdsMenu* AdsMenu::Instance() {
  auto c = component_.lock();
  if (!c || c->destroyed()) return nullptr;
  return menu_;
}

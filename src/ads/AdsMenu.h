#pragma once
// What the ads manager needs of the main menu: its two notifications and the way it shows them.
// The menu publishes itself at its creation; while no menu is live, notifications are skipped.
#include "engine/core/Component.h"

#include <memory>

namespace hf {
class GameObject;
}

class AdsMenu {
 public:
  virtual ~AdsMenu() = default;

  virtual void ShowNotificationWithScale(hf::GameObject* msg) = 0;
  // "No video available" and "coins earned" notifications.
  virtual hf::GameObject* NoAdAvailableNotification() = 0;
  virtual hf::GameObject* EarnedCashNotification() = 0;

  // `component` is the menu's own component; the published menu reads null once it is destroyed.
  static void Publish(hf::Component& component, AdsMenu& menu);
  static AdsMenu* Instance();

 private:
  static std::weak_ptr<hf::Component> component_;
  static AdsMenu* menu_;
};

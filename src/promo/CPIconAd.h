#pragma once
// The promotion icon: one advert of the icon feed as a small picture button that opens the
// advertised app's store page. Hidden until its picture is in place; used once per scene visit.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <string>

class CPIconAd : public hf::Component {
 public:
  // The icon button: an object with an Image and a Button.
  hf::Ref<hf::GameObject> MyAdBtn;

  CPIconAd();
  // Opens the advert's link and puts the icon away for the rest of the scene.
  void OnAdClick();

  void onStart() override;

 private:
  hf::Routine CheckForIconAdCo();
  hf::Routine DownloadIconAdImageCo(std::string iconadimagelink);

  std::string AdStoreLink;
};

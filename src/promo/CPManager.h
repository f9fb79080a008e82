#pragma once
// The long-lived manager of the cross-promotion feed. It fetches the icon feed and the pop-up feed
// from the promotion server once per run, a second after its first frame; the icon view reads the
// icon feed, and the manager itself picks a pop-up advert and downloads its picture for the pop-up.
// Without the feed nothing else changes: the promotion views just never appear.
#include "engine/core/Component.h"
#include "engine/core/Picture.h"
#include "engine/core/Ref.h"
#include "engine/core/Settings.h"
#include "engine/net/XmlDocument.h"

#include <memory>
#include <string>

// Address of the promotion server (the feed paths follow it).
extern const hf::Setting<std::string> kPromoHost;

class CPManager : public hf::Component {
 public:
  static constexpr const char* kIconAdXmlPath = "/cp/xmls/googleiconadcp.xml";
  static constexpr const char* kPopUpAdXmlPath = "/cp/xmls/googlepopupadcp.xml";

  CPManager();
  // The live manager; made on a new object "CPManager" when there is none.
  static CPManager* Instance();

  bool IsIconAdXmlLoaded() const { return IsIconXmlLoaded; }
  std::shared_ptr<const hf::XmlDocument> GetIconAdXml() const { return IconAdXml; }
  bool IsPopUpAdReady() const { return IsPopUpAdReadyToDisplay; }
  hf::PictureRef GetPopUpAdImage() const { return PopUpAdTexture; }
  const std::string& GetPopUpAdStoreLink() const { return PopUpAdStoreLink; }
  // Picks a pop-up advert afresh and downloads its picture.
  void LoadPopUpAd();

  void onCreate() override;
  void onStart() override;

 private:
  void DownloadXmls();
  hf::Routine LoadIconAdXmlCo();
  hf::Routine LoadPopUpAdXmlCo();
  // Both feeds download the same way; only the pop-up feed goes on to pick an advert.
  hf::Routine LoadXmlCo(std::string link, std::shared_ptr<hf::XmlDocument> xml, bool& loaded, bool isPopUp);
  hf::Routine DownloadPopUpAdImageCo(std::string fullscreenadimagelink);

  std::string IconAdXmlFileLink;
  bool IsIconXmlLoaded = false;
  std::shared_ptr<hf::XmlDocument> IconAdXml = std::make_shared<hf::XmlDocument>();
  std::string PopUpAdXmlFileLink;
  bool IsPopUpAdReadyToDisplay = false;
  bool IsPopUpXmlLoaded = false;
  hf::PictureRef PopUpAdTexture;
  std::string PopUpAdStoreLink;
  std::shared_ptr<hf::XmlDocument> PopUpAdXml = std::make_shared<hf::XmlDocument>();
  static hf::Ref<CPManager> instance;
};

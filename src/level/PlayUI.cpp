// The play interface's controls: engine start, camera views, headlights, steering style, the hitch
// buttons, pause and resume, leaving the level, the view distance and the store links.
#include "level/PlayUI.h"

#include "ads/AdsManager.h"
#include "audio/SoundManager.h"
#include "engine/core/Settings.h"
#include "engine/platform/UrlOpener.h"
#include "engine/prefs/Prefs.h"
#include "engine/vehicle/DrivingControls.h"
#include "level/LevelData.h"
#include "level/LevelManager.h"
#include "level/SceneRefs.h"
#include "vehicle/GamePlay.h"
#include "vehicle/TrailerAttachPoint.h"

#include <cmath>

#include <fmt/format.h>

// Turns button presses into calls on the tractor, the level manager, the sound and advert managers
// and the store page. Each of these is looked up at the moment of the press and skipped when
// absent, so the interface also works in a scene that lacks some of them. The constructor
// registers routines and handlers by name, and startRoutine later finds the routines under those
// same strings. Pausing sets the time scale to 0, and it returns to 1 either on resume or when the
// next interface is created. The view flags and the on/off flags hold the current state, and each
// press moves on from them.
PlayUI* PlayUI::Instance = nullptr;
bool PlayUI::IsNextLevelButtonClick = false;

namespace {

using level::show;

// The order matters: entry i fills SiblingGamePackages[i], which the button numbered i + 1 opens.
const hf::Setting<std::string> kSiblingPackages[4] = {
    {"store.sibling_game_1", "org.haulfield.orchard", "Store package identifier of the first sibling game"},
    {"store.sibling_game_2", "org.haulfield.cargo", "Store package identifier of the second sibling game"},
    {"store.sibling_game_3", "org.haulfield.snowplough", "Store package identifier of the third sibling game"},
    {"store.sibling_game_4", "org.haulfield.farmbus", "Store package identifier of the fourth sibling game"},
};
// Declared with the main menu's scene, which opens the same page.
constexpr const char* kPackageIdentifierKey = "store.package_id";
// Used only when the settings hold no value under the key above.
constexpr const char* kDefaultPackageIdentifier = "org.haulfield.game";

// An empty identifier opens nothing.
void openStorePage(const std::string& package) {
  if (!package.empty()) hf::openUrl("market://details?id=" + package);
}

void clickSound() {
  if (SoundManager* sound = SoundManager::instance()) sound->PlayButtonClickSound();
}

void stopReverseBeep() {
  if (SoundManager* sound = SoundManager::instance()) sound->StopReverseBeep();
}

// 150 is the distance until the slider has stored another one.
int storedCameraFar() { return hf::prefs().getInt("CameraFar", 150); }

// --- what the interface asks of the tractor; with no tractor in the scene nothing happens.
enum class TractorCamera { Top, Driver };

// Switches one of the tractor's own two cameras. The follow camera belongs to the interface as
// DriveMainCamera and is switched separately.
void showTractorCamera(TractorCamera which, bool on) {
  if (GamePlay* tractor = GamePlay::Instance) show(which == TractorCamera::Top ? tractor->TopCamera : tractor->DriverCamera, on);
}
void startTractorEngine() {
  if (GamePlay* tractor = GamePlay::Instance) tractor->StartEngine();
}
void silenceTractorEngine() {
  if (GamePlay* tractor = GamePlay::Instance) tractor->StopEngineSound();
}
// The attach button couples only once the tractor has been in line with the hitch zone.
void attachLoadIfAligned() {
  GamePlay* tractor = GamePlay::Instance;
  // Out of line, the press changes nothing: the tractor and its engine sound are not resumed
  // either.
  if (!tractor || !tractor->IsDirectionOk) return;
  if (TrailerAttachPoint::Instance) TrailerAttachPoint::Instance->AttachTrailer();
  tractor->ResumeTractor();
  tractor->ResumeEngineSound();
}
void showTractorHeadlights(bool on) {
  if (GamePlay* tractor = GamePlay::Instance) show(tractor->Headlights, on);
}
void setTractorCameraFar() {
  if (GamePlay* tractor = GamePlay::Instance) tractor->SetCameraFar();
}
void setTractorBodyView() {
  if (GamePlay* tractor = GamePlay::Instance) tractor->SetBodyCamera();
}
void setTractorMainView() {
  if (GamePlay* tractor = GamePlay::Instance) tractor->SetMainCamera();
}

}  // namespace

PlayUI::PlayUI() {
  PackageIdentifier = hf::Settings::raw(kPackageIdentifierKey).value_or(kDefaultPackageIdentifier);
  for (std::size_t i = 0; i < SiblingGamePackages.size(); ++i) SiblingGamePackages[i] = kSiblingPackages[i].get();
  // These names must match the strings given to startRoutine. The routines take no input, so the
  // string argument is ignored.
  registerRoutine("TimeStart", [this](const std::string&) { return TimeStart(); });
  registerRoutine("WaitForAd", [this](const std::string&) { return WaitForAd(); });
  registerMethod("OnStartLevelClick", [this] { OnStartLevelClick(); });
  registerMethod("OnStartEngineClick", [this] { OnStartEngineClick(); });
  registerMethod("ChangeCamera", [this] { ChangeCamera(); });
  registerMethod("OnHeadlightsButtonClick", [this] { OnHeadlightsButtonClick(); });
  registerMethod("SwitchBtweenArrowSteer", [this] { SwitchBtweenArrowSteer(); });
  registerMethod("OnExitVehicle", [this] { OnExitVehicle(); });
  registerMethod("OnAttachCar", [this] { OnAttachCar(); });
  registerMethod("OnPauseClick", [this] { OnPauseClick(); });
  registerMethod("OnResumeClick", [this] { OnResumeClick(); });
  registerMethod("OnReplay", [this] { OnReplay(); });
  registerMethod("OnHomeClick", [this] { OnHomeClick(); });
  registerMethod("OnNextLevel", [this] { OnNextLevel(); });
  registerMethod("OnCameraFarValueChange", [this] { OnCameraFarValueChange(); });
  registerMethod("RateUs", [this] { RateUs(); });
  registerMethod("OpenSiblingGame1", [this] { OpenSiblingGame1(); });
  registerMethod("OpenSiblingGame2", [this] { OpenSiblingGame2(); });
  registerMethod("OpenSiblingGame3", [this] { OpenSiblingGame3(); });
  registerMethod("OpenSiblingGame4", [this] { OpenSiblingGame4(); });
  registerMethod("SetCameraValues", [this] { SetCameraValues(); });
}

void PlayUI::onCreate() {
  // A pause or an ending leaves the time scale at 0, and OnReplay loads the scene without
  // restoring it, so a new interface has to start the clock again.
  world().time().timeScale = 1;
  Instance = this;
  // Matches the initial IsTouchOn, so the first press of the steering button switches to the
  // wheel.
  hf::DrivingControls::setStyle(world(), hf::ControlStyle::TouchButtons);
}

void PlayUI::onStart() { ShowStoredCameraFar(); }

// The slider shows the stored view distance without storing it again: opening a level or the pause
// panel writes nothing to the store.
void PlayUI::ShowStoredCameraFar() {
  if (!CameraFarSlider) return;
  CameraFarSlider->setValueWithoutNotify(static_cast<float>(storedCameraFar()));
  // Setting the value without notifying skips the change handler, so the text has to be refreshed
  // here.
  if (CameraFarText) CameraFarText->text = fmt::format("{}", CameraFarSlider->value());
}

void PlayUI::onDestroy() {
  // Clears the pointer only if it is still this one, so that an interface created in the meantime
  // stays reachable.
  if (Instance == this) Instance = nullptr;
}

void PlayUI::OnStartLevelClick() {
  if (LevelData::Instance) LevelData::Instance->StartGame();
}

void PlayUI::OnStartEngineClick() {
  startTractorEngine();
  // The level's time starts running with the engine, and the first second comes off one second
  // after this press.
  startRoutine("TimeStart");
  clickSound();
}

void PlayUI::OnExitVehicle() {
  // Starts the fade; the level manager puts the hitch view in place 1.5 seconds later.
  if (LevelManager::Instance) LevelManager::Instance->SetFirstPersonCharacterForAttachment();
  silenceTractorEngine();
}

void PlayUI::OnAttachCar() { attachLoadIfAligned(); }

void PlayUI::OnHeadlightsButtonClick() {
  // Flipped first, so the lines below work with the new state. From off, the first press lights
  // the lamps, hides the HeadlightsOn icon and shows HeadlightsOff.
  IsHeadlightsOn = !IsHeadlightsOn;
  showTractorHeadlights(IsHeadlightsOn);
  show(HeadlightsOn, !IsHeadlightsOn);
  show(HeadlightsOff, IsHeadlightsOn);
  clickSound();
}

void PlayUI::SwitchBtweenArrowSteer() {
  IsTouchOn = !IsTouchOn;
  hf::DrivingControls::setStyle(world(), IsTouchOn ? hf::ControlStyle::TouchButtons : hf::ControlStyle::SteeringWheel);
  show(Arrow, !IsTouchOn);
  show(Steer, IsTouchOn);
  clickSound();
}

void PlayUI::OnPauseClick() {
  show(PlayPanel, false);
  show(MobileDragPanel, false);
  show(PausePanel, true);
  // The panel's slider is brought in line with the store each time the panel opens.
  ShowStoredCameraFar();
  // The advert routine can run through the pause because its closing delay is in real time.
  startRoutine("WaitForAd");
  world().time().timeScale = 0;
  clickSound();
  if (SoundManager* sound = SoundManager::instance()) sound->StopSound();
}

void PlayUI::OnResumeClick() {
  // Undoes OnPauseClick: the clock, the panels and the sound all come back, and the banner is
  // asked for again.
  world().time().timeScale = 1;
  show(PlayPanel, true);
  show(PausePanel, false);
  show(MobileDragPanel, true);
  if (AdsManager* ads = AdsManager::Instance()) ads->ShowSingleBanner();
  if (SoundManager* sound = SoundManager::instance()) sound->ResumeSound();
  clickSound();
}

void PlayUI::OnReplay() {
  clickSound();
  stopReverseBeep();
  world().loadScene("GamePlay");
}

void PlayUI::OnHomeClick() {
  if (AdsManager* ads = AdsManager::Instance()) ads->HideSingleBanner();
  stopReverseBeep();
  clickSound();
  world().loadScene("Loading");
}

void PlayUI::OnNextLevel() {
  if (AdsManager* ads = AdsManager::Instance()) ads->HideSingleBanner();
  stopReverseBeep();
  // The flag is static, so it outlives this component when the menu scene replaces it.
  IsNextLevelButtonClick = true;
  world().loadScene("MainMenu");
}

void PlayUI::OnCameraFarValueChange() {
  if (!CameraFarSlider) return;
  const float value = CameraFarSlider->value();
  // The store holds whole units, so 172.6 is kept as 172. The value is written before the level
  // manager and the tractor are told, as neither call passes it along.
  hf::prefs().setInt("CameraFar", static_cast<std::int32_t>(std::floor(value)));
  if (CameraFarText) CameraFarText->text = fmt::format("{}", value);
  if (LevelManager::Instance) LevelManager::Instance->SetCameraFar();
  setTractorCameraFar();
}

void PlayUI::RateUs() {
  clickSound();
  openStorePage(PackageIdentifier);
}

// The index must be 0 to 3, since the array access is unchecked; the four handlers below pass only
// these.
void PlayUI::OpenSiblingGame(int index) { openStorePage(SiblingGamePackages[static_cast<std::size_t>(index)]); }
void PlayUI::OpenSiblingGame1() { OpenSiblingGame(0); }
void PlayUI::OpenSiblingGame2() { OpenSiblingGame(1); }
void PlayUI::OpenSiblingGame3() { OpenSiblingGame(2); }
void PlayUI::OpenSiblingGame4() { OpenSiblingGame(3); }

hf::Routine PlayUI::WaitForAd() {
  if (AdsManager* ads = AdsManager::Instance()) ads->ShowInterstitial();
  // The manager is looked up again at each check, so the wait also ends if there is none or it
  // goes away.
  co_await hf::WaitUntil([] {
    AdsManager* ads = AdsManager::Instance();
    return !ads || ads->MoveOnAfterAd();
  });
  // Real time is needed here: callers set the time scale to 0 right after starting this routine.
  co_await hf::WaitForSecondsRealtime(1);
}

// --- camera views

void PlayUI::ChangeCamera() {
  // Each press moves one step round the ring main, top, driver, body and back to main. The else-if
  // chain matters: with separate ifs, the flag set by one branch would trigger the next within the
  // same press.
  if (IsMainCameraOn) {
    IsMainCameraOn = false;
    show(DriveMainCamera, false);
    IsTopCameraOn = true;
    showTractorCamera(TractorCamera::Top, true);
  } else if (IsTopCameraOn) {
    IsTopCameraOn = false;
    showTractorCamera(TractorCamera::Top, false);
    showTractorCamera(TractorCamera::Driver, true);
    IsDriverCameraOn = true;
  } else if (IsDriverCameraOn) {
    // The body view has no camera object of its own here. It turns the follow camera, off since
    // the top view, back on and has the tractor set it for the body.
    IsDriverCameraOn = false;
    showTractorCamera(TractorCamera::Driver, false);
    show(DriveMainCamera, true);
    setTractorBodyView();
    IsBodyCameraOn = true;
  } else if (IsBodyCameraOn) {
    // The follow camera is already on from the body view, so the real change is the tractor's main
    // setting.
    IsBodyCameraOn = false;
    IsMainCameraOn = true;
    show(DriveMainCamera, true);
    setTractorMainView();
  }
  clickSound();
}

void PlayUI::SetCameraValues() {
  // Sets the flags together with the cameras, so the next ChangeCamera press goes from the body
  // view to the main view.
  IsMainCameraOn = false;
  IsTopCameraOn = false;
  IsDriverCameraOn = false;
  IsBodyCameraOn = true;
  showTractorCamera(TractorCamera::Top, false);
  showTractorCamera(TractorCamera::Driver, false);
  show(DriveMainCamera, true);
}

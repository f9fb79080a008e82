#include "frontend/LoadingGame.h"

#include "ads/AdsManager.h"
#include "audio/SoundManager.h"
#include "frontend/ClickSound.h"
#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"
#include "engine/prefs/Prefs.h"
#include "state/GameManager.h"

namespace {

// The bar grows by this share every tick of real time.
constexpr float kFillStep = 0.02f;
constexpr double kFillTick = 0.1;  // seconds

void show(const hf::Ref<hf::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}


}  // namespace

LoadingGame::LoadingGame() {
  registerRoutine("LoadingMain", [this](const std::string&) { return LoadingMain(); });
}

void LoadingGame::onCreate() {
  // A level may have left the game paused.
  world().time().timeScale = 1;
  hf::Prefs& p = hf::prefs();
  if (!p.hasKey("Gdpr")) p.setString("Gdpr", "ShowRelevant");
  if (!p.hasKey("OneTime")) p.setInt("OneTime", 0);
  if (!p.hasKey("PrivacyLink")) p.setString("PrivacyLink", PrivacyLink);

  if (p.getInt("OneTime", 0) != 0) {
    show(GdprPanel, false);
    startRoutine("LoadingMain");
    return;
  }
  // First run: the question is asked once, even if the player leaves without answering.
  show(GdprPanel, true);
  show(gdprinstructionsholder, true);
  p.setInt("OneTime", 1);
}

void LoadingGame::RelevantOrIrrelevantAds(const std::string& choice) {
  frontend::clickSound();
  hf::prefs().setString("Gdpr", choice == "ShowRelevant" ? "ShowRelevant" : "ShowIrrelevant");
  show(gdprinstructionsholder, false);
  show(thankyou, true);
  startRoutine("LoadingMain");
}

void LoadingGame::OpenPrivacyPolicy() {
  hf::openUrl(PrivacyLink);
  frontend::clickSound();
}

hf::Routine LoadingGame::LoadingMain() {
  show(BaseBar, true);
  show(GdprPanel, false);
  while (loadingFillBar && loadingFillBar->fillAmount() < 1) {
    loadingFillBar->setFillAmount(loadingFillBar->fillAmount() + kFillStep);
    co_await hf::WaitForSecondsRealtime(kFillTick);
  }
  if (AdsManager* ads = AdsManager::Instance()) {
    co_await hf::WaitForSecondsRealtime(1);
    GameManager* game = GameManager::Instance();
    if (game && game->IsGameFirstLoop) {
      // The first pass of a run goes to the menu without an advert.
      game->IsGameFirstLoop = false;
    } else {
      ads->ShowInterstitial();
      // The wait holds the manager by a reference into the routine's frame: a lambda that owns a
      // reference-counted capture is destroyed twice by this compiler when it stands in a co_await.
      const hf::Ref<AdsManager> released(ads);
      co_await hf::WaitUntil([&released] { return !released || released->MoveOnAfterAd(); });
    }
  }
  co_await hf::WaitForSecondsRealtime(0.5);
  if (auto* sound = SoundManager::instance()) sound->ResumeSound();
  world().loadScene("MainMenu");
}

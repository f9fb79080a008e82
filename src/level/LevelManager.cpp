/*
 * Builds the playable scene from the choices held in GameManager, all within onCreate: time and
 * sound are restored, then the level, the tractor, the look and the view distance are set in that
 * order. SetLevel fixes SelectedLevel, which the later steps use to pick the look. The rain look
 * starts an endless lightning routine on this component. Fades share one tween id and a generation
 * counter, so a newer fade replaces the one before it.
 */
#include "level/LevelManager.h"

#include "level/SceneRefs.h"

#include "audio/SoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/Tween.h"
#include "state/GameManager.h"
#include "vehicle/ArrowFollow.h"
#include "vehicle/GamePlay.h"

LevelManager* LevelManager::Instance = nullptr;

using level::entry;
using level::placeAt;
using level::show;

// Registration ties each name to its code, so that a start by string, such as
// startRoutine("RainEffect"), finds it. A renamed string must change in both places.
LevelManager::LevelManager() {
  registerMethod("SetFirstPersonCharacterOnLevelStart", [this] { SetFirstPersonCharacterOnLevelStart(); });
  registerMethod("ShowAttachingCamera", [this] { ShowAttachingCamera(); });
  registerMethod("SetCarControls", [this] { SetCarControls(); });
  registerMethod("SetArrowData", [this] { SetArrowData(); });
  registerRoutine("RainEffect", [this](const std::string&) { return RainEffect(); });
}

void LevelManager::onCreate() {
  Instance = this;
  // A level that ended or was paused left the game standing still.
  world().time().timeScale = 1;
  SoundManager* sound = SoundManager::instance();
  if (sound) sound->ResumeSound();
  GameManager* game = GameManager::Instance();
  if (game) game->IsGameEnded = false;
  if (sound && sound->backgroundLoop) sound->backgroundLoop->setVolume(0.1f);
  if (sound) sound->StopReverseBeep();
  // The level comes before the tractor because the tractor's start marker belongs to the running
  // level, whose index is set here.
  SetLevel();
  SetTractor();
  if (game) {
    // At most one look is applied; with no mode flag set, the scene keeps its authored look.
    if (game->IsHillMode)
      SetEnvironmentforHillmode();
    else if (game->IsOffroadMode)
      SetEnvironmentforOffroadmode();
    else if (game->IsCityMode)
      SetEnvironmentforCityandParkingMode();
  }
  SetCameraFar();
}

void LevelManager::onDestroy() {
  if (Instance == this) Instance = nullptr;
}

void LevelManager::SetLevel() {
  GameManager* game = GameManager::Instance();
  if (!game) return;
  // The mode's groups, then the level object, then the minimaps.
  auto select = [&](bool road, bool hillAndOffroad, bool city, const LevelItem* level,
                    const std::vector<hf::Ref<hf::GameObject>>& levels, bool cityMap, bool hillMap,
                    bool offroadMap) {
    show(Road, road);
    show(HillAndOffroadEnvironment, hillAndOffroad);
    show(CityEnvironment, city);
    // Id 4 becomes index 3. Without a chosen level the index keeps its present value, 0 by
    // default, which is the mode's first level.
    if (level) SelectedLevel = level->Id - 1;
    if (hf::GameObject* object = entry(levels, SelectedLevel)) object->setActive(true);
    show(CityMinimap, cityMap);
    show(HillMinimap, hillMap);
    show(OffroadMinimap, offroadMap);
  };
  // The first three flags are road, hill and off-road landscape, and city; the last three are the
  // city, hill and off-road minimaps. Hill mode needs both the road and the landscape.
  if (game->IsOffroadMode)
    select(false, true, false, game->SelectedOffroadLevel, OffroadLevels, false, false, true);
  else if (game->IsHillMode)
    select(true, true, false, game->SelectedHillLevel, HillLevels, false, true, false);
  else if (game->IsCityMode)
    select(false, false, true, game->SelectedCityLevel, CityLevels, true, false, false);
}

void LevelManager::SetTractor() {
  GameManager* game = GameManager::Instance();
  if (!game) return;
  if (game->SelectedTractor) SelectedTractor = game->SelectedTractor->Id - 1;
  hf::GameObject* tractor = entry(Tractors, SelectedTractor);
  // Placed before it is switched on, so the tractor becomes active at its marker and not at its
  // authored spot.
  placeAt(tractor, MarkerOfMode(TractorStartPositionOffroadLevels, TractorStartPositionHillLevels,
                                TractorStartPositionCityLevels));
  if (tractor) tractor->setActive(true);
}

// The looks repeat every four levels: index 5 (Id 6) gives 5 % 4 = 1, which is snow. An index
// outside 0 to 14 changes nothing.
void LevelManager::SetEnvironmentforHillmode() {
  static constexpr Look kLooks[4] = {Look::Green, Look::Snow, Look::Rain, Look::Night};
  if (SelectedLevel < 0 || SelectedLevel > 14) return;
  ApplyLook(kLooks[SelectedLevel % 4]);
}

// The same four-level cycle in another order: index 5 is rain here, where hill mode has snow.
void LevelManager::SetEnvironmentforOffroadmode() {
  static constexpr Look kLooks[4] = {Look::Snow, Look::Rain, Look::Green, Look::Night};
  if (SelectedLevel < 0 || SelectedLevel > 14) return;
  ApplyLook(kLooks[SelectedLevel % 4]);
}

// Applies one look to the terrain, sky, trees, road materials and sun. Night borrows the snow
// textures and snow trees and differs from snow by its sky and by a sun of intensity 0 without
// shadows.
void LevelManager::ApplyLook(Look look) {
  const bool snowy = look == Look::Snow || look == Look::Night;
  // Terrain layers, sky and trees come first in every look.
  if (HillandOffroadtrn && HillandOffroadtrn->terrainData) {
    const auto& textures = snowy ? SnowTextures : GreenTextures;
    auto& layers = HillandOffroadtrn->terrainData->layers;
    // Stops at the shorter list: with 5 layers and 3 textures, layers 3 and 4 keep what they have.
    for (std::size_t i = 0; i < layers.size() && i < textures.size(); ++i) layers[i].diffuseTexture = textures[i];
  }
  // The two tables below are indexed by the enumerator's value, so their order must match Look:
  // green, snow, rain, night.
  static_assert(static_cast<int>(Look::Night) == 3);
  const hf::MaterialRef skies[4] = {GreenSky, SnowSky, RainSky, NightSky};
  // A look without a sky material leaves the current skybox in place.
  if (const hf::MaterialRef& sky = skies[static_cast<int>(look)]) hf::RenderSettings::of(world()).skybox = sky;
  const hf::Ref<hf::GameObject>* trees[4] = {&GreenTrees, &SnowTrees, &RainTrees, &SnowTrees};
  show(*trees[static_cast<int>(look)], true);

  auto setTextures = [&] {
    if (RockMat) RockMat->setMainTexture(snowy ? RockSnowTex : RockSimpleTex);
    if (RoadMat) RoadMat->setMainTexture(snowy ? RoadSnowTex : RoadSimpleTex);
    if (RoadSidesMat) RoadSidesMat->setMainTexture(snowy ? RoadSideSnowTex : RoadSideSimpleTex);
  };
  hf::Light* light = DirectionalLight.get();
  switch (look) {
    case Look::Green:
      if (light) light->intensity = 1;
      setTextures();
      if (light) light->shadows = hf::LightShadows::Soft;
      break;
    case Look::Snow:
    case Look::Night:
      if (light) light->intensity = look == Look::Snow ? 1.0f : 0.0f;
      if (light) light->shadows = look == Look::Snow ? hf::LightShadows::Soft : hf::LightShadows::None;
      setTextures();
      break;
    case Look::Rain:
      if (light) light->intensity = 0.1f;
      if (light) light->shadows = hf::LightShadows::None;
      ShowTractorRain();
      setTextures();
      startRoutine("RainEffect");
      break;
  }
}

void LevelManager::SetEnvironmentforCityandParkingMode() {
  if (SelectedLevel < 0 || SelectedLevel > 14) return;
  hf::Light* light = DirectionalLight.get();
  // Even level Ids (odd indexes) rain; odd Ids are a plain day.
  if (SelectedLevel % 2 == 0) {
    if (light) light->intensity = 1;
    if (light) light->shadows = hf::LightShadows::Soft;
    return;
  }
  // The same sun, tractor rain and lightning as the rain look, but terrain, trees and road
  // materials stay as they are.
  if (RainSky) hf::RenderSettings::of(world()).skybox = RainSky;
  if (light) light->intensity = 0.1f;
  if (light) light->shadows = hf::LightShadows::None;
  ShowTractorRain();
  startRoutine("RainEffect");
}

// Runs until it is stopped from outside, since the loop has no exit; the wait in each step hands
// control back to the game. One cycle lasts 4 × 0.5 + 15 = 17 s, and its intensities replace the
// 0.1 set by the caller.
hf::Routine LevelManager::RainEffect() {
  if (DirectionalLight)
    if (auto* sound = DirectionalLight->gameObject().getComponent<hf::AudioSource>()) sound->setEnabled(true);
  // Lightning: a short flicker, then a long dim spell (game seconds).
  static constexpr struct {
    float intensity;
    double seconds;
  } kCycle[] = {{1.0f, 0.5}, {1.5f, 0.5}, {0.5f, 0.5}, {1.0f, 0.5}, {0.3f, 15.0}};
  for (;;) {
    for (const auto& step : kCycle) {
      // The light is tested again at every step because it may be gone after a wait.
      if (DirectionalLight) DirectionalLight->intensity = step.intensity;
      co_await hf::WaitForSeconds(step.seconds);
    }
  }
}

void LevelManager::SetCameraFar() {
  if (DriveCamera) DriveCamera->farClipPlane = static_cast<float>(hf::prefs().getInt("CameraFar", 150));
}

hf::Routine LevelManager::FadeInOut(bool Fade, float FadeTime) {
  // A newer fade takes the image over; an older fade out then leaves the canvas alone.
  const std::uint64_t generation = ++fadeGeneration_;
  auto& tweens = hf::Tweens::of(world());
  // The running tween is stopped first, or two tweens would pull the image's alpha towards
  // different values.
  if (fadeTween_) tweens.kill(fadeTween_);
  fadeTween_ = 0;
  if (Fade) {
    // The canvas must be on before the image can be seen fading in, and this branch ends without
    // waiting for the tween.
    show(FadeInOutCanvas, true);
    if (FadeInOutImage) fadeTween_ = hf::tween::fade(*FadeInOutImage, 1, FadeTime).id();
    co_return;
  }
  if (FadeInOutImage) fadeTween_ = hf::tween::fade(*FadeInOutImage, 0, FadeTime).id();
  co_await hf::WaitForSeconds(FadeTime);
  // If this fade out holds generation 3 and a fade in starts during the wait, the counter is 4 and
  // the canvas stays on for the newer fade.
  if (generation == fadeGeneration_) show(FadeInOutCanvas, false);
}

void LevelManager::StartFade(bool fade) { startRoutine(FadeInOut(fade, 2)); }

void LevelManager::SetRewardAmount(int Reward) { RewardAmount = Reward; }

// --- what the level asks of the tractor and the arrow

void LevelManager::ShowTractorRain() {
  if (GamePlay::Instance) show(GamePlay::Instance->Rain, true);
}

void LevelManager::DisableTractorCameras() {
  if (GamePlay::Instance) GamePlay::Instance->DisableAllCameras();
}

// Changes nothing unless the arrow, the target and the ArrowFollow component are all present, so
// an earlier target stays in force.
void LevelManager::PointArrowAt(hf::GameObject* target) {
  if (!Arrow || !target) return;
  ArrowFollow* arrow = Arrow->getComponent<ArrowFollow>();
  if (!arrow) return;
  arrow->ArrowTarget = target;
  arrow->ArrowLookAtTarget = true;
}

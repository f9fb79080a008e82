#pragma once
// The level of the gameplay scene: at its creation it turns the menu's choice (mode, level, tractor)
// into the level in front of the player. It switches on the chosen level object and tractor, places
// the tractor on its start marker, switches the mode's landscape and minimap on, gives hill and
// off-road levels one of four looks (green, snow, rain, night; the city a day or a rain look), and
// applies the stored view distance. It also runs the scripted start and hitch sequence (walk on at
// the start marker, the hitch view, back to driving) behind its full-screen fade, and holds the
// coin reward of the running level.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Terrain.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <vector>

class LevelManager : public hf::Component {
 public:
  // The manager of the loaded gameplay scene; null when none is loaded.
  static LevelManager* Instance;

  // The sun; its object carries the rain's sound (an audio source the rain look enables).
  hf::Ref<hf::Light> DirectionalLight;
  // Panel with the attach control, shown in the hitch view.
  hf::Ref<hf::GameObject> TractorAttachingPanel;
  // The on-foot control canvas.
  hf::Ref<hf::GameObject> FirstPersonControls;
  // Full-screen canvas holding the fade image; inactive while no fade runs.
  hf::Ref<hf::GameObject> FadeInOutCanvas;
  hf::Ref<hf::Image> FadeInOutImage;
  // Texts of the level intro, filled by the level's LevelData.
  hf::Ref<hf::Text> LevelNumber;
  hf::Ref<hf::Text> LevelDescription;
  hf::Ref<hf::GameObject> Road;
  hf::Ref<hf::GameObject> HillAndOffroadEnvironment;
  hf::Ref<hf::GameObject> CityEnvironment;
  hf::Ref<hf::GameObject> OffroadMinimap;
  hf::Ref<hf::GameObject> HillMinimap;
  hf::Ref<hf::GameObject> CityMinimap;
  // Shared materials whose "_MainTex" the look replaces (plain or snow).
  hf::MaterialRef RockMat;
  hf::MaterialRef RoadMat;
  hf::MaterialRef RoadSidesMat;
  hf::TextureRef RockSnowTex;
  hf::TextureRef RockSimpleTex;
  hf::TextureRef RoadSimpleTex;
  hf::TextureRef RoadSnowTex;
  hf::TextureRef RoadSideSimpleTex;
  hf::TextureRef RoadSideSnowTex;
  hf::MaterialRef GreenSky;
  hf::MaterialRef NightSky;
  hf::MaterialRef SnowSky;
  hf::MaterialRef RainSky;
  // Tree groups, all inactive as authored; a look switches one on.
  hf::Ref<hf::GameObject> SnowTrees;
  hf::Ref<hf::GameObject> GreenTrees;
  hf::Ref<hf::GameObject> RainTrees;
  // The hill and off-road landscape; a look replaces its layers' diffuse textures.
  hf::Ref<hf::Terrain> HillandOffroadtrn;
  // One texture per terrain layer, in layer order.
  std::vector<hf::TextureRef> SnowTextures;
  std::vector<hf::TextureRef> GreenTextures;
  // The on-foot player.
  hf::Ref<hf::GameObject> FirstPersonCharacter;
  // The tractor's follow camera; takes the view distance.
  hf::Ref<hf::Camera> DriveCamera;
  // Navigation arrow with an ArrowFollow (city levels).
  hf::Ref<hf::GameObject> Arrow;
  // Entry i: the tractor whose Id is i + 1; all inactive as authored.
  std::vector<hf::Ref<hf::GameObject>> Tractors;
  // Entry i: the level whose Id is i + 1 (15 a mode); all inactive as authored.
  std::vector<hf::Ref<hf::GameObject>> HillLevels;
  std::vector<hf::Ref<hf::GameObject>> OffroadLevels;
  std::vector<hf::Ref<hf::GameObject>> CityLevels;
  // Markers, used for their world pose only; indexed like the level arrays.
  std::vector<hf::Ref<hf::GameObject>> TractorStartPositionOffroadLevels;
  std::vector<hf::Ref<hf::GameObject>> FPStartPositionOffroadLevels;
  std::vector<hf::Ref<hf::GameObject>> TractorParkingPositionOffroadLevels;
  std::vector<hf::Ref<hf::GameObject>> TractorStartPositionHillLevels;
  std::vector<hf::Ref<hf::GameObject>> FPStartPositionHillLevels;
  std::vector<hf::Ref<hf::GameObject>> TractorParkingPositionHillLevels;
  std::vector<hf::Ref<hf::GameObject>> TractorStartPositionCityLevels;
  std::vector<hf::Ref<hf::GameObject>> FPStartPositionCityLevels;
  std::vector<hf::Ref<hf::GameObject>> TractorParkingPositionCityLevels;
  // Coins paid on completion; 0 until the level is started (the level's reward is copied then).
  std::int32_t RewardAmount = 0;
  // Index of the running level in its mode (Id - 1) and of the running tractor (Id - 1); fixed by
  // the set-up.
  std::int32_t SelectedLevel = 0;
  std::int32_t SelectedTractor = 0;

  LevelManager();

  // Walks the player on at the level's on-foot start 2 s later.
  void StartGame();
  // The stored view distance ("CameraFar", 150 when none) on the follow camera.
  void SetCameraFar();
  // Fade true: to the opaque image (the canvas stays on); false: back to the scene, canvas off at
  // the end. Start the returned routine on this manager.
  hf::Routine FadeInOut(bool Fade, float FadeTime);
  void SetRewardAmount(int Reward);

  // The start and hitch sequence.
  void SetFirstPersonCharacterOnLevelStart();
  void SetArrowData();
  void SetFirstPersonCharacterForAttachment();
  void ShowAttachingCamera();
  void SetCarControlsAfterAttachment();
  void SetCarControls();

  void onCreate() override;
  void onDestroy() override;

  // The set-up's steps, public for the scene's tests.
  void SetLevel();
  void SetTractor();
  void SetEnvironmentforHillmode();
  void SetEnvironmentforOffroadmode();
  void SetEnvironmentforCityandParkingMode();
  hf::Routine RainEffect();

 private:
  enum class Look { Green, Snow, Rain, Night };
  void ApplyLook(Look look);
  // The tractor's rain effect on (rain looks).
  void ShowTractorRain();
  // Every camera of the tractor off (the hitch view takes over).
  void DisableTractorCameras();
  // The navigation arrow aims at `target` (null: nothing changes).
  void PointArrowAt(hf::GameObject* target);
  // The running level's marker in the array of the mode; null in the bumpy mode (no markers).
  hf::GameObject* MarkerOfMode(const std::vector<hf::Ref<hf::GameObject>>& offroad,
                               const std::vector<hf::Ref<hf::GameObject>>& hill,
                               const std::vector<hf::Ref<hf::GameObject>>& city) const;
  // A fade of 2 s, in (true) or out (false).
  void StartFade(bool fade);

  std::uint64_t fadeGeneration_ = 0;
  std::uint64_t fadeTween_ = 0;
};

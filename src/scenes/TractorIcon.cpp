#include "scenes/Scenes.h"

#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "scenes/Models.h"

#include <algorithm>

namespace scenes {
namespace {

// The icon is made from two pictures of this scene, one over black and one over white: where they
// differ is how much of the backdrop shows through (dist/make-icons.sh).
const hf::Setting<float> kBackdrop{"icon.backdrop", 0.0f, "Grey of the tractor icon's backdrop, 0 black to 1 white",
                                  {0, 1}};

}  // namespace

void buildTractorIcon(hf::World& w) {
  using namespace hf;
  auto& looks = RenderSettings::of(w);
  looks.skybox = nullptr;
  // Fog would tint the model towards a colour that is not the backdrop's.
  looks.fog = false;

  GameObject* sun = w.createObject("Directional Light");
  sun->transform().setEulerAngles({40, 30, 0});
  auto* light = sun->addComponent<Light>();
  light->intensity = 1.1f;
  light->shadows = LightShadows::Soft;

  const VehicleModel tractor = buildTractor(w, "Tractor1", 0);

  // Three quarters from the front left, a little above, framed to fill a square picture.
  GameObject* cam = w.createObject("Main Camera");
  cam->setTag("MainCamera");
  const Vec3 centre{0, tractor.size.y * 0.5f, 0};
  const float reach = std::max({tractor.size.x, tractor.size.y, tractor.size.z});
  cam->transform().localPosition = centre + Vec3(-1.25f, 0.55f, 1.35f) * (reach * 1.2f);
  cam->transform().lookAt(centre);
  auto* camera = cam->addComponent<Camera>();
  camera->fieldOfView = 26;
  camera->farClipPlane = 100;
  camera->clearFlags = CameraClear::SolidColor;
  const float grey = std::clamp(kBackdrop.get(), 0.0f, 1.0f);
  camera->backgroundColor = Vec4(grey, grey, grey, 1);
}

}  // namespace scenes

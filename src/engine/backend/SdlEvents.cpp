#include "engine/backend/SdlEvents.h"

#include "engine/backend/Window.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Input.h"
#include "engine/ui/Ui.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace hf {
namespace {

// Stick and trigger travel below which the controller reads as at rest (a worn stick does not sit
// exactly at its centre). Past it the travel is passed on as it is, so half the stick is half the lock.
constexpr float kDeadZone = 0.1f;

constexpr const char* kGamepadAxes[] = {"Gamepad Steer", "Gamepad Stick Y", "Gamepad Gas", "Gamepad Brake", "Gamepad Look X", "Gamepad Look Y"};

std::string keyName(SDL_Keycode key) {
  std::string n = SDL_GetKeyName(key);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return n;
}

// Game controller buttons as the keys the game already knows.
const char* buttonKey(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return "return";
    case SDL_CONTROLLER_BUTTON_B: return "escape";
    case SDL_CONTROLLER_BUTTON_START: return "escape";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "right";
    default: return nullptr;
  }
}

}  // namespace

SdlEvents::SdlEvents(Window& window, bool controllersNow) : window_(window) {
  if (controllersNow) startControllers();
}

void SdlEvents::startControllers() {
  if (controllersReady_) return;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    hf::log("No game controllers: {}", SDL_GetError());
    return;
  }
  controllersReady_ = true;
}

SdlEvents::~SdlEvents() {
  if (controller_) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
  if (controllersReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Vec2 SdlEvents::toPixels(World&, float windowX, float windowY) const {
  // Mouse positions are in window points; the screen is in drawable pixels (high-density displays).
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_.handle(), &ww, &wh);
  return {windowX * static_cast<float>(window_.drawableWidth()) / static_cast<float>(std::max(ww, 1)),
          windowY * static_cast<float>(window_.drawableHeight()) / static_cast<float>(std::max(wh, 1))};
}

void SdlEvents::gamepadAxis(Input& input, const char* name, float travel) {
  if (std::abs(travel) < kDeadZone) travel = 0;
  travel = std::clamp(travel, -1.0f, 1.0f);
  auto [it, added] = gamepadAxes_.try_emplace(name, travel);
  if (!added && it->second == travel) return;
  it->second = travel;
  input.setAxis(name, travel);
}

bool SdlEvents::pump(World& world) {
  Input& input = Input::of(world);
  const Vec2 screen(static_cast<float>(window_.drawableWidth()), static_cast<float>(window_.drawableHeight()));
  // The interface lays out for the window's current size, so a resize keeps it scaled.
  Ui::of(world).setScreenSize(screen);
  SDL_Event e;
  bool open = true;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: open = false; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
        // Keys and pointers held when the focus leaves would otherwise stay down (releaseAll also puts
        // the gamepad's axes back to 0, and so must the values remembered here).
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          input.releaseAll();
          for (auto& [name, travel] : gamepadAxes_) travel = 0;
        }
        break;
      // Touches also arrive as mouse events from SDL; those are skipped here, the touch ids count.
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          input.pointerDown(Input::kMouse, toPixels(world, static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          input.pointerUp(Input::kMouse, toPixels(world, static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          input.pointerMove(Input::kMouse, toPixels(world, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        const Vec2 at(e.tfinger.x * screen.x, e.tfinger.y * screen.y);
        const long long finger = static_cast<long long>(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
          // Touch ids start at 1 (0 is the mouse); an id is reused only after its finger lifts.
          int id = 1;
          while (std::any_of(touchIds_.begin(), touchIds_.end(), [id](const auto& t) { return t.second == id; })) ++id;
          touchIds_[finger] = id;
          input.pointerDown(id, at);
        } else if (auto it = touchIds_.find(finger); it != touchIds_.end()) {
          if (e.type == SDL_FINGERMOTION) {
            input.pointerMove(it->second, at);
          } else {
            input.pointerUp(it->second, at);
            touchIds_.erase(it);
          }
        }
        break;
      }
      case SDL_KEYDOWN:
        if (!e.key.repeat) input.keyDown(keyName(e.key.keysym.sym));
        break;
      case SDL_KEYUP: input.keyUp(keyName(e.key.keysym.sym)); break;
      case SDL_CONTROLLERDEVICEADDED:
        if (!controller_) {
          controller_ = SDL_GameControllerOpen(e.cdevice.which);
          if (controller_) hf::log("Game controller: {}", SDL_GameControllerName(static_cast<SDL_GameController*>(controller_)));
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (controller_ &&
            SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(static_cast<SDL_GameController*>(controller_))) ==
                e.cdevice.which) {
          SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
          controller_ = nullptr;
          // Pulled out with a trigger or the stick held: the tractor must not drive on by itself.
          for (const char* name : kGamepadAxes) gamepadAxis(input, name, 0);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        if (const char* k = buttonKey(e.cbutton.button)) input.keyDown(k);
        break;
      case SDL_CONTROLLERBUTTONUP:
        if (const char* k = buttonKey(e.cbutton.button)) input.keyUp(k);
        break;
      case SDL_CONTROLLERAXISMOTION: {
        // The left stick steers; the right trigger is the gas and the left one the brake.
        const float v = static_cast<float>(e.caxis.value) / 32767.0f;
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) gamepadAxis(input, "Gamepad Steer", v);
        // Pushed up or down, the left stick walks on foot (down is positive, as SDL gives it).
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) gamepadAxis(input, "Gamepad Stick Y", v);
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) gamepadAxis(input, "Gamepad Gas", v);
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) gamepadAxis(input, "Gamepad Brake", v);
        // The right stick looks round on foot (down is positive, as SDL gives it).
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTX) gamepadAxis(input, "Gamepad Look X", v);
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY) gamepadAxis(input, "Gamepad Look Y", v);
        break;
      }
      default: break;
    }
  }
  return open;
}

}  // namespace hf

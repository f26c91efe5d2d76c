/*
 * Keeps game controllers open while they are plugged in and passes their input to the core under
 * the joystick's instance id. An added device is opened and stored in open_, and its removal
 * closes the handle and drops what was remembered of it. SDL reports one axis at a time while
 * PadStick takes both, so sticks_ holds each pad's last x and y between events.
 */
#include "platform/sdl/controllers.h"

#include <algorithm>
#include <optional>

namespace platform::sdl {
using namespace ::host;
namespace {

std::optional<PadInput> PadInputOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadInput::A;
    case SDL_CONTROLLER_BUTTON_B: return PadInput::B;
    case SDL_CONTROLLER_BUTTON_X: return PadInput::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadInput::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadInput::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return PadInput::Guide;
    case SDL_CONTROLLER_BUTTON_START: return PadInput::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadInput::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadInput::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadInput::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadInput::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadInput::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadInput::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadInput::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadInput::Right;
    default: return std::nullopt;
  }
}

}  // namespace

Controllers::~Controllers() {
  for (auto& [id, controller] : open_) SDL_GameControllerClose(controller);
}

bool Controllers::Takes(Uint32 type) {
  return type == SDL_CONTROLLERDEVICEADDED || type == SDL_CONTROLLERDEVICEREMOVED || type == SDL_CONTROLLERBUTTONDOWN ||
         type == SDL_CONTROLLERBUTTONUP || type == SDL_CONTROLLERAXISMOTION;
}

void Controllers::OnEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // In an added event `which` is a device index, in the others an instance id, so the id that
      // keys open_ is read from the opened joystick.
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        // SDL counts opens of one device: closing here gives back the second open, and the stored
        // handle stays valid.
        if (open_.count(id))
          SDL_GameControllerClose(c);  // announced twice
        else
          open_[id] = c;
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = open_.find(e.cdevice.which); it != open_.end()) {
        SDL_GameControllerClose(it->second);
        open_.erase(it);
      }
      sticks_.erase(e.cdevice.which);
      core_.PadUnplug(e.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const std::optional<PadInput> input = PadInputOf(e.cbutton.button))
        core_.PadButton(e.cbutton.which, *input, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION: {
      // A pad's first axis event creates its pair at 0, 0, so an axis not heard from yet counts as
      // centred.
      auto& [x, y] = sticks_[e.caxis.which];
      // The raw range is lopsided: 32767 gives 1.0, but -32768 would give about -1.00003, so it is
      // held at -1.
      const float value = std::max(-1.0f, e.caxis.value / 32767.0f);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        x = value;
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        y = value;
      else
        break;
      core_.PadStick(e.caxis.which, x, y);
      break;
    }
    default: break;
  }
}

}  // namespace platform::sdl

/*
 * Translates SDL events into calls on the engine's Input. handle() picks the path by event type:
 * pointer events are scaled to the reference picture in press(), while key(), pad_button() and
 * pad_stick() issue commands or back. Between events it keeps the open controllers, the fingers
 * counted down and the last direction of each stick axis.
 */
#include "platform/backend/EventInput.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/render/Letterbox.h"

namespace eng {

EventInput::EventInput(Engine& engine, SDL_Window* window, bool one_press_per_touch)
    : engine_(engine), window_(window), one_press_per_touch_(one_press_per_touch) {}

EventInput::~EventInput() {
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
}

// SDL counts each start of a subsystem, so asking first avoids adding a second start.
bool EventInput::start_controllers() {
  return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0 || SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void EventInput::press(float window_x, float window_y) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  engine_.input().press_pointer(window_to_reference(static_cast<int>(window_x), static_cast<int>(window_y), w, h));
}

bool EventInput::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // Touch arrives as finger events too; SDL's mouse copy of it is left out.
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        press(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      return true;
    case SDL_FINGERDOWN: {
      // The && skips the increment when one_press_per_touch_ is off. When it is on, the first
      // finger sees 0 and presses; a second sees 1 and presses nothing, yet is counted so that its
      // lift balances.
      if (one_press_per_touch_ && fingers_++ > 0) return true;
      int w = 0, h = 0;
      SDL_GetWindowSize(window_, &w, &h);
      // SDL gives touch points as fractions of the window: x 0.5 in a 1280 wide window is 640.
      press(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
      return true;
    }
    // The floor at 0 matters when touches are not counted: lifts would otherwise take the count
    // below zero.
    case SDL_FINGERUP: fingers_ = std::max(0, fingers_ - 1); return true;
    case SDL_KEYDOWN: key(e.key); return true;
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index; in the removal event it is an instance id, hence the
      // search below.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(pad);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (auto it = pads_.begin(); it != pads_.end(); ++it)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
          SDL_GameControllerClose(*it);
          // erase() invalidates `it`, so the loop must be left at once.
          pads_.erase(it);
          break;
        }
      return true;
    case SDL_CONTROLLERBUTTONDOWN: pad_button(e.cbutton.button); return true;
    case SDL_CONTROLLERAXISMOTION: pad_stick(e.caxis.axis, e.caxis.value); return true;
    default: return false;
  }
}

void EventInput::key(const SDL_KeyboardEvent& k) {
  Input& in = engine_.input();
  const SDL_Keycode sym = k.keysym.sym;
  if (sym == SDLK_ESCAPE || k.keysym.scancode == SDL_SCANCODE_AC_BACK) {
    if (!k.repeat) in.press_back();
    return;
  }
  // Held arrow keys and Tab repeat the move; the other keys act once a press.
  using C = Input::Command;
  switch (sym) {
    case SDLK_UP: in.press_command(C::up); break;
    case SDLK_DOWN: in.press_command(C::down); break;
    case SDLK_LEFT: in.press_command(C::left); break;
    case SDLK_RIGHT: in.press_command(C::right); break;
    case SDLK_TAB: in.press_command((k.keysym.mod & KMOD_SHIFT) ? C::previous : C::next); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (!k.repeat) in.press_command(C::accept);
      break;
    case SDLK_SPACE:
      if (!k.repeat) in.press_command(C::accept_or_jump);
      break;
    default: break;
  }
}

void EventInput::pad_button(Uint8 button) {
  using C = Input::Command;
  Input& in = engine_.input();
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: in.press_command(C::up); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: in.press_command(C::down); break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: in.press_command(C::left); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: in.press_command(C::right); break;
    case SDL_CONTROLLER_BUTTON_A: in.press_command(C::accept_or_jump); break;
    case SDL_CONTROLLER_BUTTON_B: in.press_back(); break;
    case SDL_CONTROLLER_BUTTON_START: in.press_command(C::start); break;
    default: break;
  }
}

// The left stick works as the D-pad: a move when it is pushed past half way,
// the next one after it has come back near the middle.
void EventInput::pad_stick(Uint8 axis, Sint16 value) {
  if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  int& held = axis == SDL_CONTROLLER_AXIS_LEFTX ? stick_x_ : stick_y_;
  // Between 8000 and 16000 either way nothing changes, so a shaky stick moves once: 17000 presses,
  // 12000 keeps `held`, 17000 again presses nothing, 5000 clears it. A jump from 17000 to -17000
  // presses the other way at once.
  const int dir = value > 16000 ? 1 : value < -16000 ? -1 : 0;
  if (dir == 0) {
    if (value > -8000 && value < 8000) held = 0;
    return;
  }
  if (dir == held) return;
  held = dir;
  using C = Input::Command;
  // SDL's stick Y axis grows downwards, so positive is down.
  if (axis == SDL_CONTROLLER_AXIS_LEFTX)
    engine_.input().press_command(dir > 0 ? C::right : C::left);
  else
    engine_.input().press_command(dir > 0 ? C::down : C::up);
}

}  // namespace eng

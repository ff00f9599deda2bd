/*
 * Opens the SDL window and drives the engine from it until the player quits or the engine asks to
 * stop. A running turn of the loop drains SDL's events, advances the engine in fixed steps to
 * match the real time that passed, then draws once. While the window is unfocused or minimised,
 * the loop neither steps nor draws and only handles events. The event handler turns mouse, touch
 * and keys into engine input, and sets the flags that the loop reads on its next check.
 */
#include "platform/render/WindowRunner.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/Letterbox.h"
#include "platform/render/Renderer.h"
#include "platform/store/SettingsStore.h"

namespace eng {
namespace {

constexpr double frame_time = 1.0 / 60.0;
constexpr int max_frames_per_turn = 4;

class WindowLoop {
 public:
  WindowLoop(Engine& engine, SDL_Window* window) : engine_(engine), window_(window), renderer_(engine, window) {}

  int run(const WindowOptions& opts) {
    if (!renderer_.ok()) return 1;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double accumulator = 0;
    while (!quit_ && !engine_.quit_requested()) {
      if (paused()) {
        SDL_Event e;
        // Sleeps until an event arrives, but wakes after 250 ms at the latest so that the loop
        // condition sees a quit the engine requested.
        if (SDL_WaitEventTimeout(&e, 250)) handle(e);
        pump();
        last = SDL_GetPerformanceCounter();  // no catching up on the time away
        accumulator = 0;
        continue;
      }
      pump();
      // The events just handled may have ended or paused the run, so the loop conditions are
      // checked again before any step.
      if (quit_ || paused()) continue;
      if (opts.before_frame) opts.before_frame(engine_);

      const Uint64 now = SDL_GetPerformanceCounter();
      // One long stall counts as 0.25 s at most. That makes about 15 frames due: four run, and the
      // rest is cut to a single frame for the next turn.
      accumulator += std::min(static_cast<double>(now - last) / freq, 0.25);
      last = now;
      int frames = 0;
      while (accumulator >= frame_time && frames < max_frames_per_turn && !engine_.quit_requested()) {
        engine_.frame(frame_time);
        accumulator -= frame_time;
        ++frames;
      }
      // Behind by more than the catch-up limit: let the rest go.
      if (frames == max_frames_per_turn) accumulator = std::min(accumulator, frame_time);
      renderer_.draw_frame();
      // Without vsync, do not spin when no frame was due.
      if (frames == 0) SDL_Delay(1);
    }
    engine_.settings().flush();
    return engine_.failure().empty() ? 0 : 1;
  }

 private:
  bool paused() const { return !focused_ || minimised_; }

  void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
  }

  // Takes window coordinates, not pixels: on a high-DPI display the two differ, so the size must
  // come from SDL_GetWindowSize and not from the drawable size.
  void press(float window_x, float window_y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    engine_.input().press_pointer(window_to_reference(static_cast<int>(window_x), static_cast<int>(window_y), w, h));
  }

  void toggle_fullscreen() {
    const bool on = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, on ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  // Must run before the focus or minimised flag changes. paused() then still tells the old state,
  // so losing focus and minimising together flush the settings once.
  void lose_focus() {
    if (!paused()) engine_.settings().flush();
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        // Touch already arrives as finger events.
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          press(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        break;
      case SDL_FINGERDOWN: {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        // SDL gives finger positions as fractions of the window: 0.5 across a window 1280 wide is
        // 640.
        press(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
        break;
      }
      case SDL_KEYDOWN: {
        const SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_F11 || (key == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
          // A held key repeats, which would flip the mode back and forth.
          if (!e.key.repeat) toggle_fullscreen();
          break;
        }
        if (e.key.repeat) break;
        if (key == SDLK_SPACE) engine_.input().press_fire1();
        if (key == SDLK_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) engine_.input().press_back();
        break;
      }
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
            lose_focus();
            focused_ = false;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            lose_focus();
            minimised_ = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            // Clears only this flag: the loop stays paused until the window has focus too.
            minimised_ = false;
            break;
          default:
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        renderer_.on_device_reset();
        break;
      default:
        break;
    }
  }

  Engine& engine_;
  SDL_Window* window_;
  Renderer renderer_;
  bool quit_ = false;
  bool focused_ = true;
  bool minimised_ = false;
};

void set_icon(Engine& engine, SDL_Window* window) {
  std::error_code ec;
  const auto file = engine.resources().content_dir() / "icon" / "kovan-cycling.png";
  // The error_code overload does not throw, and without the file the window keeps its default
  // icon.
  if (!std::filesystem::is_regular_file(file, ec)) return;
  if (SDL_Surface* icon = IMG_Load(file.c_str())) {
    SDL_SetWindowIcon(window, icon);
    // SDL keeps its own copy of the icon, so the surface can go.
    SDL_FreeSurface(icon);
  }
}

}  // namespace

int run_window(Engine& engine, const WindowOptions& opts) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    engine.log().error(std::string("window: cannot start SDL video: ") + SDL_GetError());
    return 1;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opts.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow("Kovan Cycling", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(opts.width, 160), std::max(opts.height, 90), flags);
  if (!window) {
    engine.log().error(std::string("window: cannot open a window: ") + SDL_GetError());
    return 1;
  }
  set_icon(engine, window);
  int code = 0;
  {
    // The inner scope destroys the loop, and the renderer it holds, before the window they use.
    WindowLoop loop(engine, window);
    code = loop.run(opts);
  }
  SDL_DestroyWindow(window);
  return code;
}

}  // namespace eng

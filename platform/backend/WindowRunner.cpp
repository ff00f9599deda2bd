#include "platform/backend/WindowRunner.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "platform/backend/EventInput.h"
#include "platform/backend/FrameDriver.h"
#include "platform/backend/GlDriverWarmUp.h"
#include "platform/backend/LastSave.h"
#include "platform/backend/QuitSignals.h"
#include "platform/backend/SoftwareGl.h"
#include "platform/core/Engine.h"
#include "platform/core/Settings.h"
#include "platform/render/PictureFetch.h"
#include "platform/render/Renderer.h"
#include "platform/backend/WindowPlace.h"

namespace eng {
namespace {

constexpr int max_frames_per_turn = 4;

void set_icon(Engine& engine, SDL_Window* window);

class WindowLoop {
 public:
  WindowLoop(Engine& engine, SDL_Window* window, std::unique_ptr<PictureFetch> fetch)
      : engine_(engine), window_(window), input_(engine, window, false), renderer_(engine, window) {
    renderer_.set_fetch(std::move(fetch));
    // Nothing reads the sound notes of a window (they are for dumps).
    engine_.keep_sound_notes(false);
  }

  int run(const WindowOptions& opts) {
    if (!renderer_.ok()) return 1;
    pause_on_leave_ = opts.pause_on_leave;
    // Before every frame, so a replay feeds each input into its own frame.
    FrameDriver driver(engine_, opts.before_frame);
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double accumulator = frame_time;  // the first frame is due at once
    while (!quit_ && !engine_.quit_requested() && !QuitSignals::received()) {
      if (paused()) {
        run_leave_frame(driver);
        // Some video drivers poll inside SDL_WaitEventTimeout; a short sleep
        // between polls keeps a paused game near zero CPU everywhere.
        SDL_Event e;
        if (SDL_PollEvent(&e))
          handle(e);
        else
          SDL_Delay(50);
        pump();
        last = SDL_GetPerformanceCounter();  // no catching up on the time away
        accumulator = 0;
        continue;
      }
      pump();
      if (quit_ || paused()) continue;

      const Uint64 now = SDL_GetPerformanceCounter();
      accumulator += std::min(static_cast<double>(now - last) / freq, 0.25);
      last = now;
      int frames = 0;
      while (accumulator >= frame_time && frames < max_frames_per_turn && !engine_.quit_requested()) {
        driver.step();
        leave_frame_ = false;  // the leaving, if any, went into this frame
        accumulator -= frame_time;
        ++frames;
      }
      // Behind by more than the catch-up limit: let the rest go.
      if (frames == max_frames_per_turn) accumulator = std::min(accumulator, frame_time);
      // A screen where nothing moves is not drawn again (a redraw every two
      // seconds keeps the window fresh).
      if (frames > 0) {
        const std::uint64_t sig = renderer_.signature();
        const double since = static_cast<double>(now - last_draw_) / freq;
        if (sig != last_signature_ || since > 2.0 || dirty_) {
          renderer_.draw_frame();
          // The window's icon and the game controllers wait for the first
          // frame: decoding the icon and handing it to the window system, and
          // looking for controllers, would delay that frame. A controller
          // plugged in already arrives then, as one plugged in later does.
          if (!icon_set_) {
            set_icon(engine_, window_);
            // Without controller support the keyboard and mouse still work.
            if (!EventInput::start_controllers())
              engine_.log().info(std::string("window: no game controllers: ") + SDL_GetError());
          }
          icon_set_ = true;
          last_signature_ = sig;
          last_draw_ = now;
          dirty_ = false;
        }
      }
      // Sleep until the next frame is due instead of spinning.
      // Sleeping a little past the due time costs at most a millisecond of pacing.
      const double wait = frame_time - accumulator;
      if (wait > 0) SDL_Delay(static_cast<Uint32>(std::ceil(wait * 1000.0)));
    }
    engine_.settings().flush();
    if (QuitSignals::received()) return QuitSignals::exit_status();
    return engine_.failure().empty() ? 0 : 1;
  }

 private:
  bool paused() const { return !focused_ || minimised_; }

  void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
  }

  void toggle_fullscreen() {
    const bool on = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, on ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  void lose_focus() {
    if (paused()) return;  // already away
    engine_.settings().flush();
    if (!pause_on_leave_) return;
    // The game is told the player left (the ride pauses), in a frame run at
    // once, so that the window shows its pause panel while it waits.
    engine_.input().press_leave();
    leave_frame_ = true;
  }

  void run_leave_frame(FrameDriver& driver) {
    if (!std::exchange(leave_frame_, false)) return;
    driver.step();
    if (!minimised_) {
      renderer_.draw_frame();
      last_signature_ = renderer_.signature();
      last_draw_ = SDL_GetPerformanceCounter();
    }
    dirty_ = true;
  }

  void handle(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN) {
      const SDL_Keycode key = e.key.keysym.sym;
      if (key == SDLK_F11 || (key == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
        if (!e.key.repeat) toggle_fullscreen();
        return;
      }
    }
    if (input_.handle(e)) return;
    switch (e.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_WINDOWEVENT:
        dirty_ = true;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
            lose_focus();
            focused_ = false;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
          case SDL_WINDOWEVENT_MINIMIZED:
            lose_focus();
            minimised_ = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
          default: break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        renderer_.on_device_reset();
        dirty_ = true;
        break;
      default: break;
    }
  }

  Engine& engine_;
  SDL_Window* window_;
  EventInput input_;
  Renderer renderer_;
  std::uint64_t last_signature_ = 0;
  Uint64 last_draw_ = 0;
  bool dirty_ = true;  // the window needs a full redraw (shown, resized, reset)
  bool icon_set_ = false;
  bool quit_ = false;
  bool focused_ = true;
  bool minimised_ = false;
  bool pause_on_leave_ = true;
  bool leave_frame_ = false;  // a frame is due for the player's leaving
};

// SDL's X11 video with its software renderer.
bool software_x11() {
  const char* render = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return GlDriverWarmUp::x11_video() && render && SDL_strcasecmp(render, "software") == 0;
}

void set_icon(Engine& engine, SDL_Window* window) {
  std::error_code ec;
  const auto file = engine.resources().content_dir() / "icon" / "kovan-cycling.png";
  if (!std::filesystem::is_regular_file(file, ec)) return;
  if (SDL_Surface* icon = IMG_Load(file.c_str())) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
}

// The usable areas of the displays, for the window's place.
std::vector<DisplayArea> display_areas() {
  std::vector<DisplayArea> out;
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    SDL_Rect b;
    if (SDL_GetDisplayUsableBounds(d, &b) == 0) out.push_back({b.x, b.y, b.w, b.h});
  }
  return out;
}

void save_geometry(Engine& engine, SDL_Window* window) {
  if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED))
    return;
  // A second copy of the game leaves the folder to the first.
  if (!engine.settings().holds_folder()) return;
  WindowPlace p;
  SDL_GetWindowPosition(window, &p.x, &p.y);
  SDL_GetWindowSize(window, &p.w, &p.h);
  save_window_place(engine.config().data_dir, p, engine.log());
}

}  // namespace

std::string start_window_video() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return std::string("cannot start SDL video: ") + SDL_GetError();
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked))
    return "no display to open a window on (SDL found none answering); --headless runs without one";
  return {};
}

int run_window(Engine& engine, const WindowOptions& opts) {
  QuitSignals::install();
  const LastSave last_save(engine.settings());
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opts.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  WindowPlace defaults;
  defaults.w = opts.width;
  defaults.h = opts.height;
  // Where GL would be Mesa's software rasteriser, SDL's software renderer
  // draws instead (see SoftwareGl).
  SoftwareGl software_gl;
  if (software_gl.prefer_software_renderer())
    engine.log().info("window: this display's GL draws in software; SDL's software renderer draws instead");
  // The first scene's pictures are decoded on workers while the window and
  // its renderer are made. Where the GL driver is loaded ahead, alongside SDL's
  // video start, the workers start before it (a thread started while the
  // loader works would wait for it), and so they do with the software renderer
  // under X11, whose video start takes as long; at the size window.json holds:
  // should the display cut that down, the renderer decodes the pictures at its
  // size. Elsewhere they start once the display's size is known.
  WindowPlace g = read_window_place(engine.config().data_dir, defaults, engine.log(), engine.settings().holds_folder());
  std::unique_ptr<PictureFetch> fetch;
  const auto start_fetch = [&] {
    fetch = std::make_unique<PictureFetch>(
        Renderer::first_frame_pictures(engine, std::max(g.w, WindowPlace::min_w), std::max(g.h, WindowPlace::min_h)));
  };
  const bool warm_gl = GlDriverWarmUp::wanted();
  if (warm_gl || software_x11()) start_fetch();
  GlDriverWarmUp gl_driver(warm_gl);
  if (std::string err = start_window_video(); !err.empty()) {
    engine.log().error("window: " + err);
    return 1;
  }
  software_gl.close();
  g = fit_window_place(g, display_areas(), engine.log());
  if (!fetch) start_fetch();
  if (g.x == WindowPlace::centred) g.x = SDL_WINDOWPOS_CENTERED;
  if (g.y == WindowPlace::centred) g.y = SDL_WINDOWPOS_CENTERED;
  SDL_Window* window = SDL_CreateWindow("Kovan Cycling", g.x, g.y, g.w, g.h, flags);
  if (!window) {
    engine.log().error(std::string("window: cannot open a window: ") + SDL_GetError());
    return 1;
  }
  int code = 0;
  {
    WindowLoop loop(engine, window, std::move(fetch));
    code = loop.run(opts);
  }
  save_geometry(engine, window);
  SDL_DestroyWindow(window);
  return code;
}

}  // namespace eng

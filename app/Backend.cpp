#include "app/Backend.h"

#include <SDL.h>

#include <cstdlib>
#include <iostream>

#include "platform/backend/PlatformParts.h"
#if defined(KC_LAZY_SDL)
#include "app/LazyLibraries.h"
#endif
#if defined(__EMSCRIPTEN__)
#include "platform/backend/BrowserRunner.h"
#else
#include "platform/backend/WindowRunner.h"
#endif

namespace {

#if !defined(__EMSCRIPTEN__)

// A window, and a script that takes screenshots, draw with SDL. Where its
// libraries load when first used, they are loaded before anything starts (a
// missing one stops the program here, as it would at its start were they
// linked to it); a headless run that draws nothing never loads them.
bool load_drawing_libraries(bool draws, std::string& error) {
#if defined(KC_LAZY_SDL)
  return !draws || load_sdl_libraries(error);
#else
  return true;
#endif
}

// Headless: the script at a fixed frame time, drawing only for screenshots,
// through SDL's offscreen video driver unless SDL_VIDEODRIVER names another.
bool asks_headless(const CommandLine& cl) { return cl.headless; }

bool prepare_headless(const BackendRun& run, std::string& error) {
  bool draws = false;
  for (const auto& c : run.automation.script) draws = draws || c.verb == "screenshot";
  if (!load_drawing_libraries(draws, error)) return false;
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  return true;
}

int headless_run(eng::Engine& engine, const BackendRun& run) {
  return eng::run_headless(engine, run.automation, std::cout);
}

// A desktop window: every other command line. A replay's events are applied
// before the frames they belong to; the window starts SDL's video itself, once
// the threads that may overlap it are running (see run_window).
bool always(const CommandLine&) { return true; }

// Without a display named, SDL would open the window on its invisible
// driver: only the displays that need no name are tried (a console's, a
// Wayland compositor's default one), before anything starts. A display that
// is named but does not answer is found out by the window itself.
bool prepare_window(const BackendRun&, std::string& error) {
  if (!load_drawing_libraries(true, error)) return false;
  const auto unset = [](const char* name) { return !std::getenv(name) || !*std::getenv(name); };
  if (!unset("SDL_VIDEODRIVER") || !unset("DISPLAY") || !unset("WAYLAND_DISPLAY")) return true;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, unset("XDG_RUNTIME_DIR") ? "KMSDRM" : "wayland,KMSDRM");
  if (eng::start_window_video().empty()) return true;
  error = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); --headless runs without one";
  SDL_Quit();
  return false;
}

int window_run(eng::Engine& engine, const BackendRun& run) {
  std::size_t next_event = 0;
  eng::WindowOptions options;
  options.fullscreen = run.cl.fullscreen;
  // A replay keeps to the leavings it recorded.
  options.pause_on_leave = run.automation.replay == nullptr;
  options.before_frame = [&](eng::Engine& e) {
    if (run.automation.replay) eng::apply_recorded_events(e, *run.automation.replay, next_event);
    if (run.automation.before_frame) run.automation.before_frame(e);
  };
  return eng::run_window(engine, options);
}

constexpr Backend table[] = {
    {.name = "headless",
     .applies = asks_headless,
     .prepare = prepare_headless,
     .parts = eng::platform_parts,
     .sdl_systems = 0,
     .echoes_log = false,
     .run = headless_run},
    {.name = "window",
     .applies = always,
     .prepare = prepare_window,
     .parts = eng::platform_parts,
     // The sound starts with the mixer: without a usable device the game plays silently.
     .sdl_systems = SDL_INIT_EVENTS,
     .echoes_log = true,
     .run = window_run},
};

#else

// A web page: the only backend of the browser build, whatever the flags. A
// page always draws, and the browser drives the loop, scripts included; the
// call returns only when the loop could not start.
bool always(const CommandLine&) { return true; }

bool prepare_browser(const BackendRun&, std::string&) { return true; }

int browser_run(eng::Engine& engine, const BackendRun& run) {
  eng::BrowserOptions options;
  options.script = run.automation.script;
  options.scripted = !run.cl.script.empty();
  options.before_frame = run.automation.before_frame;
  return eng::run_browser(engine, options);
}

constexpr Backend table[] = {
    {.name = "browser",
     .applies = always,
     .prepare = prepare_browser,
     .parts = eng::browser_parts,
     .sdl_systems = SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS,
     .echoes_log = true,
     .run = browser_run},
};

#endif

}  // namespace

std::span<const Backend> backends() { return table; }

const Backend& choose_backend(const CommandLine& cl) {
  for (const Backend& b : table)
    if (b.applies(cl)) return b;
  return table[std::size(table) - 1];
}

// The window loop on SDL's offscreen video driver, with the real ride: a window
// that loses its focus or is minimised pauses the ride, and the pause panel is
// still open when the window comes back; a replay's window leaves the ride be.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>

#include "app/GameClasses.h"
#include "platform/backend/PlatformParts.h"
#include "platform/backend/WindowRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "tests/support/Environment.h"
#include "tests/support/TempContent.h"

namespace test {
namespace {

void push_window_event(SDL_WindowEventID what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  SDL_PushEvent(&e);
}

// The window's coming back, sent by an SDL timer while the loop waits.
struct Return {
  SDL_WindowEventID event;
  std::atomic<bool> sent{false};
  static Uint32 fire(Uint32, void* self) {
    auto* r = static_cast<Return*>(self);
    push_window_event(r->event);
    r->sent = true;
    return 0;
  }
};

}  // namespace

TEST(WindowRunner, LeavingTheWindowPausesTheRideUntilResumed) {
  // The software renderer: no GL driver is loaded, so nothing of one is left behind.
  const Environment env({{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_RENDER_DRIVER", "software"}});
  struct Case {
    const char* what;
    SDL_WindowEventID away, back;
    bool pause_on_leave;
    bool paused;  // a second after the window came back
  } const cases[] = {
      {"focus lost", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, true, true},
      {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, true, true},
      {"focus lost in a replay", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempContent tmp;
    Return back{c.back};
    bool panel = false;
    float scale = -1;
    bool told = false;    // the game heard that the player left
    int frames_away = 0;  // frames run after that while the window was away
    {
      eng::Engine engine(eng::EngineConfig{KC_SOURCE_CONTENT_DIR, tmp.data(), 1, false}, eng::platform_parts());
      register_game_classes(engine.registry());
      ASSERT_EQ(engine.start("1"), "");
      eng::WindowOptions opts;
      opts.pause_on_leave = c.pause_on_leave;
      engine.input().observer = [&](eng::Input::Press p, eng::Vec2) { told = told || p == eng::Input::Press::leave; };
      int frame = 0;
      opts.before_frame = [&](eng::Engine& e) {
        ++frame;
        if (told && !back.sent) ++frames_away;
        if (frame == 30) {
          push_window_event(c.away);
          SDL_AddTimer(300, &Return::fire, &back);
        }
        if (frame == 90) {
          panel = e.scene()->find("PausePanel")->active_self();
          scale = e.time().scale();
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          SDL_PushEvent(&quit);
        }
      };
      EXPECT_EQ(eng::run_window(engine, opts), 0);
    }
    SDL_Quit();
    // The leaving's own frame (the pause panel drawn), then nothing until the window is back.
    EXPECT_EQ(told, c.pause_on_leave);
    EXPECT_EQ(frames_away, c.pause_on_leave ? 1 : 0);
    EXPECT_EQ(panel, c.paused);
    EXPECT_EQ(scale, c.paused ? 0.0f : 1.0f);
  }
}

}  // namespace test

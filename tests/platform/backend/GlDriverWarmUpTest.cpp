// The GL driver is loaded ahead only where the window will draw with Mesa's
// GLX: never with the software renderer, off screen, or for another vendor.
#include "platform/backend/GlDriverWarmUp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>

#include "tests/support/Environment.h"

namespace test {

// Walks a table of environments and compares the answer of eng::GlDriverWarmUp::wanted() with the
// one each row expects. Each row is laid over the same baseline, display ":99" with the other
// listed variables unset, so it states only what differs from that. Where the answer should be no,
// an object is also constructed, to check that it reports nothing started.
TEST(GlDriverWarmUp, OnlyWhereMesasGlxWillDraw) {
  // A machine with NVIDIA's kernel driver never loads Mesa ahead.
  const bool mesa = access("/proc/driver/nvidia", F_OK) != 0;
  const std::optional<std::string> unset;
  struct Case {
    const char* name;
    std::map<std::string, std::optional<std::string>> env;
    // Rows that may expect a yes hold mesa rather than true, so where /proc/driver/nvidia exists
    // every row expects false.
    bool wanted;
  } cases[] = {
      {"an X11 display, SDL's default renderer", {}, mesa},
      {"the GL renderer asked for", {{"SDL_RENDER_DRIVER", "OpenGL"}}, mesa},
      {"x11 named", {{"SDL_VIDEODRIVER", "x11"}}, mesa},
      {"the software renderer", {{"SDL_RENDER_DRIVER", "software"}}, false},
      {"GLES", {{"SDL_RENDER_DRIVER", "opengles2"}}, false},
      {"off screen", {{"SDL_VIDEODRIVER", "offscreen"}}, false},
      {"the dummy video driver", {{"SDL_VIDEODRIVER", "dummy"}}, false},
      {"Wayland", {{"SDL_VIDEODRIVER", "wayland"}}, false},
      {"no display", {{"DISPLAY", unset}}, false},
      {"EGL on X11", {{"SDL_VIDEO_X11_FORCE_EGL", "1"}}, false},
      {"another GL library", {{"SDL_VIDEO_GL_DRIVER", "/opt/gl/libGL.so.1"}}, false},
      {"another GLX vendor", {{"__GLX_VENDOR_LIBRARY_NAME", "nvidia"}}, false},
      {"Mesa's GLX named", {{"__GLX_VENDOR_LIBRARY_NAME", "mesa"}}, mesa},
      {"indirect GLX", {{"LIBGL_ALWAYS_INDIRECT", "1"}}, false},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::optional<std::string>> env = {{"DISPLAY", ":99"},
                                                             {"SDL_VIDEODRIVER", unset},
                                                             {"SDL_RENDER_DRIVER", unset},
                                                             {"SDL_VIDEO_GL_DRIVER", unset},
                                                             {"SDL_VIDEO_X11_FORCE_EGL", unset},
                                                             {"__GLX_VENDOR_LIBRARY_NAME", unset},
                                                             {"LIBGL_ALWAYS_INDIRECT", unset}};
    // Assignment lets the row win over the baseline: "no display" replaces ":99" with unset, where
    // an insert would keep ":99".
    for (const auto& [k, v] : c.env) env[k] = v;
    // A named object, so that it is still alive for both the question and the construction below.
    Environment set(env);
    EXPECT_EQ(eng::GlDriverWarmUp::wanted(), c.wanted) << c.name;
    if (!c.wanted) {
      eng::GlDriverWarmUp warm_up;
      EXPECT_FALSE(warm_up.started()) << c.name;
    }
  }
}

}  // namespace test

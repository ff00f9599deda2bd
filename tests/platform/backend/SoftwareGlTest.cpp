// SDL's software renderer is chosen only where GL would be Mesa drawing in
// software and nobody named a renderer; an X server without DRI (Xvfb) is one.
#include "platform/backend/SoftwareGl.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>

#include "tests/support/Environment.h"

namespace test {
namespace {

const std::optional<std::string> unset;

// The variables of one case over a clean slate.
std::map<std::string, std::optional<std::string>> case_env(
    const std::string& display, const std::map<std::string, std::optional<std::string>>& more) {
  std::map<std::string, std::optional<std::string>> env = {{"DISPLAY", display},
                                                           {"SDL_VIDEODRIVER", unset},
                                                           {"SDL_RENDER_DRIVER", unset},
                                                           {"SDL_VIDEO_GL_DRIVER", unset},
                                                           {"SDL_VIDEO_X11_FORCE_EGL", unset},
                                                           {"__GLX_VENDOR_LIBRARY_NAME", unset},
                                                           {"LIBGL_ALWAYS_INDIRECT", unset},
                                                           {"LIBGL_ALWAYS_SOFTWARE", unset},
                                                           {"LD_PRELOAD", unset}};
  for (const auto& [k, v] : more) env[k] = v;
  return env;
}

// What the two calls say, the renderer hint put back afterwards.
std::pair<bool, bool> ask() {
  eng::SoftwareGl gl;
  const bool preferred = gl.prefer_software_renderer();
  if (preferred) {
    const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    EXPECT_TRUE(hint && SDL_strcmp(hint, "software") == 0);
  }
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  return {gl.only_software(), preferred};
}

// An Xvfb server on a display it picks, for the life of the object. Tests
// running side by side start servers of their own: one that loses the race
// for a display exits, and is started again.
class Xvfb {
 public:
  Xvfb() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) start();
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& display() const { return display_; }
  static bool installed() { return access("/usr/bin/Xvfb", X_OK) == 0; }

 private:
  void start() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes the number and then a newline, each on its own: the
    // pipe stays open until both came, or the second write kills the server.
    std::string number;
    char c = 0;
    while (pid_ > 0 && number.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    // A server that named a display and then lost it to another exits at once.
    if (c == '\n' && !number.empty() && (usleep(50000), waitpid(pid_, nullptr, WNOHANG) == 0)) {
      display_ = ":" + number;
    } else if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace

TEST(SoftwareGl, ChosenOnlyWhereGlIsSoftwareAndNoRendererNamed) {
  const bool mesa = access("/proc/driver/nvidia", F_OK) != 0;
  struct Case {
    const char* name;
    std::map<std::string, std::optional<std::string>> env;
    bool only_software, preferred;
  } cases[] = {
      // ":999" names no server here: nothing to ask, so it stays with GL.
      {"Mesa told to draw in software", {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, mesa, mesa},
      {"told so, but a renderer named",
       {{"LIBGL_ALWAYS_SOFTWARE", "true"}, {"SDL_RENDER_DRIVER", "opengl"}},
       mesa,
       false},
      {"told not to", {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, false, false},
      {"the software renderer named",
       {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"SDL_RENDER_DRIVER", "software"}},
       false,
       false},
      {"off screen", {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"SDL_VIDEODRIVER", "offscreen"}}, false, false},
      {"VirtualGL", {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"LD_PRELOAD", "libdlfaker.so:libvglfaker.so"}}, false, false},
      {"another GLX vendor", {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"__GLX_VENDOR_LIBRARY_NAME", "nvidia"}}, false, false},
      {"no X server to ask", {}, false, false},
  };
  for (const Case& c : cases) {
    Environment set(case_env(":999", c.env));
    const auto [only, preferred] = ask();
    EXPECT_EQ(only, c.only_software) << c.name;
    EXPECT_EQ(preferred, c.preferred) << c.name;
  }
}

TEST(SoftwareGl, AnXServerWithoutDriDrawsGlInSoftware) {
  if (!Xvfb::installed()) GTEST_SKIP() << "Xvfb is not installed";
  Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb named no display";
  const bool mesa = access("/proc/driver/nvidia", F_OK) != 0;
  {
    Environment set(case_env(x.display(), {}));
    const auto [only, preferred] = ask();
    EXPECT_EQ(only, mesa);
    EXPECT_EQ(preferred, mesa);
  }
  {
    Environment set(case_env(x.display(), {{"SDL_RENDER_DRIVER", "opengl"}}));
    const auto [only, preferred] = ask();
    EXPECT_EQ(only, mesa);
    EXPECT_FALSE(preferred);
  }
}

}  // namespace test

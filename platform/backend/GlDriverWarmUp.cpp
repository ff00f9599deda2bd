#include "platform/backend/GlDriverWarmUp.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#define KC_GL_WARM_UP 1
#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace eng {
namespace {

#if defined(KC_GL_WARM_UP)
bool set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// An SDL hint (SDL reads them from the environment too) that is unset, empty
// or `value` (case aside).
bool hint_is(const char* hint, const char* value) {
  const char* v = SDL_GetHint(hint);
  return !v || !*v || SDL_strcasecmp(v, value) == 0;
}

// An SDL hint that is set to true (SDL's reading: anything but "0" and "false").
bool hint_on(const char* hint) {
  const char* v = SDL_GetHint(hint);
  return v && *v && std::strcmp(v, "0") != 0 && SDL_strcasecmp(v, "false") != 0;
}

// Whether the machine has a GPU render node (then Mesa loads that GPU's driver).
bool has_render_node() {
  DIR* d = opendir("/dev/dri");
  if (!d) return false;
  bool found = false;
  while (const dirent* e = readdir(d))
    if (std::strncmp(e->d_name, "renderD", 7) == 0) found = true;
  closedir(d);
  return found;
}

// The DRI driver Mesa will load, in the folder of Mesa's drivers next to its
// GLX library (or the first of LIBGL_DRIVERS_PATH, which Mesa searches first):
// the software driver where there is no GPU, else only when it is the
// megadriver every Mesa GPU driver is a link of. Empty otherwise.
std::string dri_driver(void* glx_mesa) {
  std::string dir;
  if (const char* paths = std::getenv("LIBGL_DRIVERS_PATH"); paths && *paths) {
    dir = paths;
    dir = dir.substr(0, dir.find(':'));
  } else {
    char origin[PATH_MAX] = {};
    if (dlinfo(glx_mesa, RTLD_DI_ORIGIN, origin) != 0) return {};
    dir = std::string(origin) + "/dri";
  }
  const std::string file = dir + "/swrast_dri.so";
  struct stat st {};
  if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  if (st.st_nlink < 2 && has_render_node()) return {};
  return file;
}
#endif

}  // namespace

bool GlDriverWarmUp::x11_video() {
#if defined(KC_GL_WARM_UP)
  return set("DISPLAY") && hint_is(SDL_HINT_VIDEODRIVER, "x11");
#else
  return false;
#endif
}

bool GlDriverWarmUp::wanted() {
#if defined(KC_GL_WARM_UP)
  // SDL's X11 video with its GL renderer, through GLX (not EGL).
  if (!x11_video()) return false;
  if (!hint_is(SDL_HINT_RENDER_DRIVER, "opengl")) return false;
  if (set("SDL_VIDEO_GL_DRIVER") || hint_on(SDL_HINT_VIDEO_X11_FORCE_EGL)) return false;
  // Another vendor's GL, or GL through the X server: no Mesa driver in this process.
  if (access("/proc/driver/nvidia", F_OK) == 0) return false;
  if (const char* vendor = std::getenv("__GLX_VENDOR_LIBRARY_NAME");
      vendor && *vendor && std::strcmp(vendor, "mesa") != 0)
    return false;
  if (set("LIBGL_ALWAYS_INDIRECT")) return false;
  return true;
#else
  return false;
#endif
}

GlDriverWarmUp::GlDriverWarmUp(bool start) {
  if (start) thread_ = std::thread([this] { load(); });
}

GlDriverWarmUp::~GlDriverWarmUp() {
  if (thread_.joinable()) thread_.join();
#if defined(KC_GL_WARM_UP)
  for (auto it = handles_.rbegin(); it != handles_.rend(); ++it) dlclose(*it);
#endif
  handles_.clear();
}

void GlDriverWarmUp::load() {
#if defined(KC_GL_WARM_UP)
  // With the flags their loaders use: SDL opens libGL, libglvnd the vendor's
  // GLX library, Mesa its driver.
  void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!gl) return;
  handles_.push_back(gl);
  void* glx = dlopen("libGLX_mesa.so.0", RTLD_LAZY);
  if (!glx) return;
  handles_.push_back(glx);
  const std::string driver = dri_driver(glx);
  if (driver.empty()) return;
  if (void* dri = dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL)) handles_.push_back(dri);
#endif
}

}  // namespace eng

/*
 * Decides in the constructor whether GL on this X11 display would draw in software: from the
 * environment first, then from three X extension queries. The answer is kept in only_software_,
 * and prefer_software_renderer() turns it into an SDL hint, which must be set before SDL makes a
 * renderer. Outside desktop Linux the queries are compiled out and the answer stays false.
 */
#include "platform/backend/SoftwareGl.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/backend/GlDriverWarmUp.h"

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#define KC_X11_QUERY 1
#include <dlfcn.h>
#include <xcb/xcb.h>
#endif

namespace eng {
namespace {

#if defined(KC_X11_QUERY)
bool on(const char* name) {
  const char* v = std::getenv(name);
  // Unset, empty, "0" and "false" in any case are off; everything else is on, even "no".
  return v && *v && std::strcmp(v, "0") != 0 && SDL_strcasecmp(v, "false") != 0;
}

// VirtualGL takes GLX calls to a GPU elsewhere, whatever the display offers.
bool virtual_gl() {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload && std::strstr(preload, "vglfaker");
}
#endif

}  // namespace

SoftwareGl::SoftwareGl() {
#if defined(KC_X11_QUERY)
  if (!GlDriverWarmUp::wanted() || virtual_gl()) return;
  if (on("LIBGL_ALWAYS_SOFTWARE")) {
    only_software_ = true;
    return;
  }
  // libxcb is loaded already (SDL's X11 libraries bring it): one connection,
  // one round trip for the three extensions.
  xcb_ = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!xcb_) return;
  const auto connect = reinterpret_cast<decltype(&xcb_connect)>(dlsym(xcb_, "xcb_connect"));
  const auto has_error = reinterpret_cast<decltype(&xcb_connection_has_error)>(dlsym(xcb_, "xcb_connection_has_error"));
  const auto query = reinterpret_cast<decltype(&xcb_query_extension)>(dlsym(xcb_, "xcb_query_extension"));
  const auto reply = reinterpret_cast<decltype(&xcb_query_extension_reply)>(dlsym(xcb_, "xcb_query_extension_reply"));
  if (!connect || !has_error || !query || !reply) return;
  xcb_connection_t* c = connect(nullptr, nullptr);
  // Stored before the error check: xcb returns a connection object even for a failed connect, and
  // close() must still release it.
  connection_ = c;
  if (!c || has_error(c)) return;
  static const char* const names[] = {"DRI3", "DRI2", "NV-GLX"};
  xcb_query_extension_cookie_t asked[3];
  // All three go out before the first reply is awaited; waiting inside this loop would cost three
  // round trips.
  for (int i = 0; i < 3; ++i) asked[i] = query(c, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
  int answered = 0;
  bool gpu = false;
  for (const xcb_query_extension_cookie_t& cookie : asked) {
    if (xcb_query_extension_reply_t* r = reply(c, cookie, nullptr)) {
      ++answered;
      gpu = gpu || r->present;
      std::free(r);
    }
  }
  // A missing reply leaves the question open, so two absent extensions and one lost answer give
  // false.
  only_software_ = answered == 3 && !gpu;
#endif
}

SoftwareGl::~SoftwareGl() { close(); }

void SoftwareGl::close() {
#if defined(KC_X11_QUERY)
  // Disconnecting comes before dlclose, which may unload the code it runs. The nulls set below
  // make a second call, such as the destructor's, do nothing.
  if (connection_) {
    if (const auto disconnect = reinterpret_cast<decltype(&xcb_disconnect)>(dlsym(xcb_, "xcb_disconnect")))
      disconnect(static_cast<xcb_connection_t*>(connection_));
  }
  if (xcb_) dlclose(xcb_);
#endif
  connection_ = nullptr;
  xcb_ = nullptr;
}

bool SoftwareGl::prefer_software_renderer() const {
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if ((named && *named) || !only_software_) return false;
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  return true;
}

}  // namespace eng

// The SDL libraries (SDL2 and its picture, font and sound libraries), loaded
// the first time one of their functions is called instead of when the program
// starts.
//
// Linked at start-up they bring in some eighty shared libraries (X11, Wayland,
// PulseAudio, FluidSynth, the picture codecs, ...), and loading and relocating
// them took about 20 ms of every start: a sixth of a 600 s headless ride, which
// calls none of them. A window loads them all before anything else (see
// load_sdl_libraries), so it starts and runs as with them linked.
//
// Every function of theirs the program calls is defined here with the
// signature of the library's header (the compiler holds the two together) and
// forwards to the library's own, looked up on its first call. A function
// missing here would be linked from the library again: the test
// "NoSdlLinkedAtStart" checks that the program names none of them.
#include "app/LazyLibraries.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// One shared library and its load state. The handle goes from null to loaded at most once and is
// never closed, so the function pointers that the forwarders keep stay valid until the process
// ends. The atomic member makes the struct impossible to copy, so it is passed by reference or
// pointer. The four objects below are initialised at compile time, so a forwarder called from
// another file's static initialiser already finds them ready.
struct Library {
  // Has no slash, so dlopen searches the dynamic linker's usual places; it also names the library
  // in error messages.
  const char* file;
  // Written only with `loading` held, but read without it.
  std::atomic<void*> handle{nullptr};
};

// Their sonames, which SDL2 keeps for the whole of its version 2.
Library sdl{"libSDL2-2.0.so.0"};
// This library and the two below depend on SDL2, which the dynamic linker brings in with them.
// That does not set the handle of `sdl`: only open() on `sdl` itself does.
Library image{"libSDL2_image-2.0.so.0"};
Library ttf{"libSDL2_ttf-2.0.so.0"};
Library mixer{"libSDL2_mixer-2.0.so.0"};

// One lock for all four libraries, held during dlopen, so threads that need the same library at
// once load it once. It is not recursive: open() must not be entered again on the same thread
// while it loads.
std::mutex loading;

// The library's handle, loaded if need be; null with `error` set when it cannot be.
void* open(Library& lib, std::string* error) {
  // The usual path once a library is loaded takes no lock. The acquire pairs with the release
  // store below, so a thread that sees the handle also sees the finished load.
  if (void* h = lib.handle.load(std::memory_order_acquire)) return h;
  std::lock_guard lock(loading);
  // Looks again under the lock, because another thread may have loaded the library while this one
  // waited. Relaxed is enough here, as the mutex already orders the two.
  void* h = lib.handle.load(std::memory_order_relaxed);
  if (!h) {
    // RTLD_NOW resolves the library's symbols during the load, so an unresolved one fails here,
    // where it can be reported, and not in the middle of a later call. RTLD_LOCAL keeps its names
    // out of the global scope; they are reached through the handle.
    h = dlopen(lib.file, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      // A caller may pass null when it needs no reason; the null result still tells it of the
      // failure.
      if (error) {
        // dlerror clears its message as it returns it, so it is called once and kept. It may also
        // return null, which must not be appended to a string.
        const char* why = dlerror();
        *error = std::string("cannot load ") + lib.file + ": " + (why ? why : "unknown error");
      }
      // The failure is not remembered: the handle stays null, and the next call tries dlopen
      // again.
      return nullptr;
    }
    // Stored only after a successful load, since any non-null value sends later callers down the
    // path without the lock.
    lib.handle.store(h, std::memory_order_release);
  }
  return h;
}

// A function of the library. The program cannot go on without it: a window
// loads every library at its start, so this fails only where a headless run
// reaches for one that is not installed.
void* find_function(Library& lib, const char* name) {
  std::string error;
  void* h = open(lib, &error);
  // Searches through this library's handle and not the global scope, because the program defines
  // functions of the same names: a global search could find the forwarder itself, which would then
  // call itself without end.
  void* f = h ? dlsym(h, name) : nullptr;
  if (!f) {
    // When open() failed, `error` already holds its message. With a handle but no symbol it is
    // still empty and is filled here, for example "cannot find IMG_Load in
    // libSDL2_image-2.0.so.0".
    if (h) error = std::string("cannot find ") + name + " in " + lib.file;
    std::fprintf(stderr, "kovan-cycling: %s\n", error.c_str());
    // Ends the process without running static destructors or atexit handlers, which might call
    // another forwarder and come back here. The message is already out, as stderr is not buffered.
    std::_Exit(1);
  }
  return f;
}

}  // namespace

bool load_sdl_libraries(std::string& error) {
  // SDL2 comes first because the others depend on it, so if it is absent the message names it and
  // not a dependant. The loop stops at the first failure and keeps what is loaded: without the
  // font library, `sdl` and `image` hold handles and `mixer` is not tried. Functions are not
  // looked up here, so one that is absent still ends the program at its first call.
  for (Library* lib : {&sdl, &image, &ttf, &mixer})
    if (!open(*lib, &error)) return false;
  return true;
}

// Defines one forwarder. PARAMS and ARGS carry their own parentheses, which keep their commas from
// splitting the macro's arguments; ARGS must name the parameters in the same order. For example,
// SDL_Delay with (Uint32 ms) and (ms) becomes a function that returns real(ms), which C++ allows
// for void too. #NAME is the exact symbol to look up, and decltype takes the pointer's type from
// the declaration. The static is initialised once, even when threads race, so later calls cost a
// check and an indirect call.
#define KC_FORWARD(LIB, RET, NAME, PARAMS, ARGS)                                           \
  RET NAME PARAMS {                                                                        \
    static const auto real = reinterpret_cast<decltype(&NAME)>(find_function(LIB, #NAME)); \
    return real ARGS;                                                                      \
  }

extern "C" {

// SDL_Quit ends what SDL started; a run that never loaded SDL has nothing to end.
void SDL_Quit(void) {
  // Reads the handle directly, since find_function would load SDL just to quit it. The macro has
  // no room for this check, so this forwarder is written by hand. The program calls it after
  // headless runs too.
  if (!sdl.handle.load(std::memory_order_acquire)) return;
  // The handle is set by now, so this lookup cannot start a load.
  static const auto real = reinterpret_cast<decltype(&SDL_Quit)>(find_function(sdl, "SDL_Quit"));
  real();
}

// One forwarder a line, however long.
// clang-format off
KC_FORWARD(image, int, IMG_Init, (int flags), (flags))
KC_FORWARD(image, SDL_Surface *, IMG_Load, (const char *file), (file))
KC_FORWARD(image, SDL_Surface *, IMG_LoadSizedSVG_RW, (SDL_RWops *src, int width, int height), (src, width, height))
KC_FORWARD(image, SDL_Surface *, IMG_Load_RW, (SDL_RWops *src, int freesrc), (src, freesrc))
KC_FORWARD(image, int, IMG_SavePNG_RW, (SDL_Surface *surface, SDL_RWops *dst, int freedst), (surface, dst, freedst))
KC_FORWARD(mixer, int, Mix_AllocateChannels, (int numchans), (numchans))
KC_FORWARD(mixer, void, Mix_CloseAudio, (void), ())
KC_FORWARD(mixer, void, Mix_FreeChunk, (Mix_Chunk *chunk), (chunk))
KC_FORWARD(mixer, int, Mix_HaltChannel, (int channel), (channel))
KC_FORWARD(mixer, Mix_Chunk *, Mix_LoadWAV_RW, (SDL_RWops *src, int freesrc), (src, freesrc))
KC_FORWARD(mixer, int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize), (frequency, format, channels, chunksize))
KC_FORWARD(mixer, void, Mix_Pause, (int channel), (channel))
KC_FORWARD(mixer, int, Mix_Paused, (int channel), (channel))
KC_FORWARD(mixer, int, Mix_PlayChannel, (int channel, Mix_Chunk *chunk, int loops), (channel, chunk, loops))
KC_FORWARD(mixer, int, Mix_Playing, (int channel), (channel))
KC_FORWARD(mixer, void, Mix_Resume, (int channel), (channel))
KC_FORWARD(mixer, int, Mix_Volume, (int channel, int volume), (channel, volume))
KC_FORWARD(sdl, int, SDL_BuildAudioCVT, (SDL_AudioCVT *cvt, SDL_AudioFormat src_format, Uint8 src_channels, int src_rate, SDL_AudioFormat dst_format, Uint8 dst_channels, int dst_rate), (cvt, src_format, src_channels, src_rate, dst_format, dst_channels, dst_rate))
KC_FORWARD(sdl, SDL_RWops *, SDL_AllocRW, (void), ())
KC_FORWARD(sdl, SDL_Surface *, SDL_ConvertSurfaceFormat, (SDL_Surface *src, Uint32 pixel_format, Uint32 flags), (src, pixel_format, flags))
KC_FORWARD(sdl, SDL_Surface *, SDL_CreateRGBSurfaceWithFormat, (Uint32 flags, int width, int height, int depth, Uint32 format), (flags, width, height, depth, format))
KC_FORWARD(sdl, SDL_Renderer *, SDL_CreateRenderer, (SDL_Window *window, int index, Uint32 flags), (window, index, flags))
KC_FORWARD(sdl, SDL_Texture *, SDL_CreateTexture, (SDL_Renderer *renderer, Uint32 format, int access, int w, int h), (renderer, format, access, w, h))
KC_FORWARD(sdl, SDL_Texture *, SDL_CreateTextureFromSurface, (SDL_Renderer *renderer, SDL_Surface *surface), (renderer, surface))
KC_FORWARD(sdl, SDL_Window *, SDL_CreateWindow, (const char *title, int x, int y, int w, int h, Uint32 flags), (title, x, y, w, h, flags))
KC_FORWARD(sdl, void, SDL_Delay, (Uint32 ms), (ms))
KC_FORWARD(sdl, void, SDL_DestroyRenderer, (SDL_Renderer *renderer), (renderer))
KC_FORWARD(sdl, void, SDL_DestroyTexture, (SDL_Texture *texture), (texture))
KC_FORWARD(sdl, void, SDL_DestroyWindow, (SDL_Window *window), (window))
KC_FORWARD(sdl, int, SDL_FillRect, (SDL_Surface *dst, const SDL_Rect *rect, Uint32 color), (dst, rect, color))
KC_FORWARD(sdl, void, SDL_FreeRW, (SDL_RWops *area), (area))
KC_FORWARD(sdl, void, SDL_FreeSurface, (SDL_Surface *surface), (surface))
KC_FORWARD(sdl, void, SDL_FreeWAV, (Uint8 *audio_buf), (audio_buf))
KC_FORWARD(sdl, void, SDL_GameControllerClose, (SDL_GameController *gamecontroller), (gamecontroller))
KC_FORWARD(sdl, SDL_Joystick *, SDL_GameControllerGetJoystick, (SDL_GameController *gamecontroller), (gamecontroller))
KC_FORWARD(sdl, SDL_GameController *, SDL_GameControllerOpen, (int joystick_index), (joystick_index))
KC_FORWARD(sdl, const char *, SDL_GetCurrentVideoDriver, (void), ())
KC_FORWARD(sdl, int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect *rect), (displayIndex, rect))
KC_FORWARD(sdl, const char *, SDL_GetError, (void), ())
KC_FORWARD(sdl, const char *, SDL_GetHint, (const char *name), (name))
KC_FORWARD(sdl, int, SDL_GetNumVideoDisplays, (void), ())
KC_FORWARD(sdl, Uint64, SDL_GetPerformanceCounter, (void), ())
KC_FORWARD(sdl, Uint64, SDL_GetPerformanceFrequency, (void), ())
KC_FORWARD(sdl, int, SDL_GetRendererInfo, (SDL_Renderer *renderer, SDL_RendererInfo *info), (renderer, info))
KC_FORWARD(sdl, int, SDL_GetRendererOutputSize, (SDL_Renderer *renderer, int *w, int *h), (renderer, w, h))
KC_FORWARD(sdl, Uint32, SDL_GetWindowFlags, (SDL_Window *window), (window))
KC_FORWARD(sdl, void, SDL_GetWindowPosition, (SDL_Window *window, int *x, int *y), (window, x, y))
KC_FORWARD(sdl, void, SDL_GetWindowSize, (SDL_Window *window, int *w, int *h), (window, w, h))
KC_FORWARD(sdl, Uint32, SDL_GetWindowPixelFormat, (SDL_Window *window), (window))
KC_FORWARD(sdl, SDL_Surface *, SDL_GetWindowSurface, (SDL_Window *window), (window))
KC_FORWARD(sdl, int, SDL_Init, (Uint32 flags), (flags))
KC_FORWARD(sdl, int, SDL_InitSubSystem, (Uint32 flags), (flags))
KC_FORWARD(sdl, SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick *joystick), (joystick))
KC_FORWARD(sdl, SDL_AudioSpec *, SDL_LoadWAV_RW, (SDL_RWops *src, int freesrc, SDL_AudioSpec *format, Uint8 **audio_buf, Uint32 *audio_len), (src, freesrc, format, audio_buf, audio_len))
KC_FORWARD(sdl, int, SDL_LockSurface, (SDL_Surface *surface), (surface))
KC_FORWARD(sdl, int, SDL_LockTexture, (SDL_Texture *texture, const SDL_Rect *rect, void **pixels, int *pitch), (texture, rect, pixels, pitch))
KC_FORWARD(sdl, int, SDL_PollEvent, (SDL_Event *event), (event))
KC_FORWARD(sdl, int, SDL_QueryTexture, (SDL_Texture *texture, Uint32 *format, int *access, int *w, int *h), (texture, format, access, w, h))
KC_FORWARD(sdl, void, SDL_QuitSubSystem, (Uint32 flags), (flags))
KC_FORWARD(sdl, SDL_RWops *, SDL_RWFromConstMem, (const void *mem, int size), (mem, size))
KC_FORWARD(sdl, SDL_RWops *, SDL_RWFromFile, (const char *file, const char *mode), (file, mode))
KC_FORWARD(sdl, int, SDL_RWclose, (SDL_RWops *context), (context))
KC_FORWARD(sdl, int, SDL_RenderClear, (SDL_Renderer *renderer), (renderer))
KC_FORWARD(sdl, int, SDL_RenderCopy, (SDL_Renderer *renderer, SDL_Texture *texture, const SDL_Rect *srcrect, const SDL_Rect *dstrect), (renderer, texture, srcrect, dstrect))
KC_FORWARD(sdl, int, SDL_RenderCopyF, (SDL_Renderer *renderer, SDL_Texture *texture, const SDL_Rect *srcrect, const SDL_FRect *dstrect), (renderer, texture, srcrect, dstrect))
KC_FORWARD(sdl, int, SDL_RenderFillRectF, (SDL_Renderer *renderer, const SDL_FRect *rect), (renderer, rect))
KC_FORWARD(sdl, int, SDL_RenderFlush, (SDL_Renderer *renderer), (renderer))
KC_FORWARD(sdl, int, SDL_RenderGeometry, (SDL_Renderer *renderer, SDL_Texture *texture, const SDL_Vertex *vertices, int num_vertices, const int *indices, int num_indices), (renderer, texture, vertices, num_vertices, indices, num_indices))
KC_FORWARD(sdl, void, SDL_RenderPresent, (SDL_Renderer *renderer), (renderer))
KC_FORWARD(sdl, int, SDL_RenderReadPixels, (SDL_Renderer *renderer, const SDL_Rect *rect, Uint32 format, void *pixels, int pitch), (renderer, rect, format, pixels, pitch))
KC_FORWARD(sdl, int, SDL_RenderSetClipRect, (SDL_Renderer *renderer, const SDL_Rect *rect), (renderer, rect))
KC_FORWARD(sdl, SDL_bool, SDL_SetHint, (const char *name, const char *value), (name, value))
KC_FORWARD(sdl, int, SDL_SetRenderDrawBlendMode, (SDL_Renderer *renderer, SDL_BlendMode blendMode), (renderer, blendMode))
KC_FORWARD(sdl, int, SDL_SetRenderDrawColor, (SDL_Renderer *renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a), (renderer, r, g, b, a))
KC_FORWARD(sdl, int, SDL_SetRenderTarget, (SDL_Renderer *renderer, SDL_Texture *texture), (renderer, texture))
KC_FORWARD(sdl, int, SDL_SetTextureAlphaMod, (SDL_Texture *texture, Uint8 alpha), (texture, alpha))
KC_FORWARD(sdl, int, SDL_SetTextureBlendMode, (SDL_Texture *texture, SDL_BlendMode blendMode), (texture, blendMode))
KC_FORWARD(sdl, int, SDL_SetTextureColorMod, (SDL_Texture *texture, Uint8 r, Uint8 g, Uint8 b), (texture, r, g, b))
KC_FORWARD(sdl, int, SDL_SetTextureScaleMode, (SDL_Texture *texture, SDL_ScaleMode scaleMode), (texture, scaleMode))
KC_FORWARD(sdl, int, SDL_SetWindowFullscreen, (SDL_Window *window, Uint32 flags), (window, flags))
KC_FORWARD(sdl, void, SDL_SetWindowIcon, (SDL_Window *window, SDL_Surface *icon), (window, icon))
KC_FORWARD(sdl, int, SDL_SoftStretchLinear, (SDL_Surface *src, const SDL_Rect *srcrect, SDL_Surface *dst, const SDL_Rect *dstrect), (src, srcrect, dst, dstrect))
KC_FORWARD(sdl, void, SDL_TLSCleanup, (void), ())
KC_FORWARD(sdl, void, SDL_UnlockSurface, (SDL_Surface *surface), (surface))
KC_FORWARD(sdl, void, SDL_UnlockTexture, (SDL_Texture *texture), (texture))
KC_FORWARD(sdl, int, SDL_UpdateTexture, (SDL_Texture *texture, const SDL_Rect *rect, const void *pixels, int pitch), (texture, rect, pixels, pitch))
KC_FORWARD(sdl, Uint32, SDL_WasInit, (Uint32 flags), (flags))
KC_FORWARD(sdl, int, SDL_strcasecmp, (const char *str1, const char *str2), (str1, str2))
KC_FORWARD(sdl, int, SDL_strcmp, (const char *str1, const char *str2), (str1, str2))
KC_FORWARD(ttf, void, TTF_CloseFont, (TTF_Font *font), (font))
KC_FORWARD(ttf, int, TTF_FontHeight, (const TTF_Font *font), (font))
KC_FORWARD(ttf, int, TTF_FontLineSkip, (const TTF_Font *font), (font))
KC_FORWARD(ttf, int, TTF_GlyphMetrics32, (TTF_Font *font, Uint32 ch, int *minx, int *maxx, int *miny, int *maxy, int *advance), (font, ch, minx, maxx, miny, maxy, advance))
KC_FORWARD(ttf, int, TTF_Init, (void), ())
KC_FORWARD(ttf, TTF_Font *, TTF_OpenFont, (const char *file, int ptsize), (file, ptsize))
KC_FORWARD(ttf, void, TTF_Quit, (void), ())
KC_FORWARD(ttf, SDL_Surface *, TTF_RenderUTF8_Blended, (TTF_Font *font, const char *text, SDL_Color fg), (font, text, fg))
KC_FORWARD(ttf, void, TTF_SetFontHinting, (TTF_Font *font, int hinting), (font, hinting))
KC_FORWARD(ttf, void, TTF_SetFontOutline, (TTF_Font *font, int outline), (font, outline))
// clang-format on

}  // extern "C"

/*
 * Has SDL_image write a PNG through an append-only SDL_RWops whose size, seek and write callbacks
 * work on the caller's string.
 */
#include "platform/render/PngEncoder.h"

#include <SDL.h>
#include <SDL_image.h>

namespace eng {
namespace {

std::string& buffer_of(SDL_RWops* rw) { return *static_cast<std::string*>(rw->hidden.unknown.data1); }

Sint64 SDLCALL buffer_size(SDL_RWops* rw) { return static_cast<Sint64>(buffer_of(rw).size()); }

// Only the position at the end is known: the buffer grows by appending.
Sint64 SDLCALL buffer_seek(SDL_RWops* rw, Sint64 offset, int whence) {
  const auto end = static_cast<Sint64>(buffer_of(rw).size());
  if ((whence == RW_SEEK_CUR || whence == RW_SEEK_END) && offset == 0) return end;
  // With 8 bytes written, seeking to 8 from the start gives 8, while seeking back to 0 fails.
  if (whence == RW_SEEK_SET && offset == end) return end;
  return -1;
}

size_t SDLCALL buffer_read(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t SDLCALL buffer_write(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  buffer_of(rw).append(static_cast<const char*>(data), size * count);
  // Counted in objects, not bytes: SDL takes a smaller number as a failed write.
  return count;
}

int SDLCALL buffer_close(SDL_RWops* rw) {
  // Frees only the handle; the string stays with the caller.
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

bool PngEncoder::encode(SDL_Surface* surface, std::string& out) {
  out.clear();
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return false;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &out;
  rw->size = buffer_size;
  rw->seek = buffer_seek;
  rw->read = buffer_read;
  rw->write = buffer_write;
  rw->close = buffer_close;
  // The 1 makes SDL_image close `rw`, which frees it through `buffer_close`; freeing it here too
  // would be a double free.
  return IMG_SavePNG_RW(surface, rw, 1) == 0 && !out.empty();
}

}  // namespace eng

// PngEncoder: a surface encoded as PNG into memory, so that a screenshot is
// written to its file whole (AtomicFile) instead of by SDL_image straight to
// the file, whose failed writes on a full disk go unseen.
#pragma once

#include <string>

struct SDL_Surface;

namespace eng {

class PngEncoder {
 public:
  // The PNG bytes of `surface` into `out`; false with SDL's error when the
  // picture cannot be encoded.
  static bool encode(SDL_Surface* surface, std::string& out);
};

}  // namespace eng

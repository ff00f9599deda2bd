// PictureFetch: decodes pictures into surfaces on worker threads.
//
// A window's first frame needs the pictures of its first scene, and vector art
// takes tens of milliseconds to rasterise. The window and its renderer take as
// long to make, and need none of it: the pictures are decoded meanwhile, and
// the renderer makes its textures from the surfaces found here. A few workers
// share the pictures, largest first, so the wait is about the largest one's.
// The renderer also decodes the pictures a scene shows only later this way,
// after its first frame.
//
// A build without threads (Threads.h) has no workers: a picture asked for is
// decoded when it is taken, and the rest a few milliseconds' worth at a time,
// each time ready() is asked (once a frame), so no frame waits for them all.
#pragma once

#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Resources.h"

namespace eng {

class PictureFetch {
 public:
  // A picture, the pixel size it is drawn at and the tint it is drawn with
  // (vector art tinted and untinted is rasterised for each; one tint kept).
  struct Want {
    Picture picture;
    int w = 0, h = 0;
    Color tint{255, 255, 255, 255};
  };

  // Starts decoding `wants` (vector art once for each size, a bitmap once).
  explicit PictureFetch(std::vector<Want> wants);
  // Waits for the worker and frees the surfaces nobody took.
  ~PictureFetch();
  PictureFetch(const PictureFetch&) = delete;
  PictureFetch& operator=(const PictureFetch&) = delete;

  // Hands over the decoded surface of `p` (vector art: rasterised at `w` x
  // `h` pixels), waiting for the workers first; null when it was not asked
  // for, was handed over already, or failed (the caller decodes it then).
  SDL_Surface* take(const Picture& p, int w, int h, bool tinted = false);

  // Whether every picture is decoded (never waits for a worker). Without
  // threads, first decodes the next pictures for up to `slice_ms` of the
  // caller's time (at least one).
  bool ready();
  static constexpr double slice_ms = 4.0;
  // Every picture handed in, decoded or not.
  std::vector<Want> wants() const;

  // Whether a tint changes a picture's colours (not only its alpha).
  static bool tints(Color c) { return c.r != 255 || c.g != 255 || c.b != 255; }

  // Whether the file is vector art (rasterised at the size it is drawn at).
  static bool is_vector(const Picture& p);
  // Decodes a picture file; vector art at exactly `w` x `h` pixels (its
  // proportions follow). A file outside the PictureBudget is refused unread by
  // the decoder. Null on failure, with the reason in `why` when given.
  static SDL_Surface* decode(const Picture& p, int w, int h, std::string* why = nullptr);

 private:
  struct Item {
    Picture picture;
    int w = 0, h = 0;
    Color tint;
    SDL_Surface* surface = nullptr;
    bool done = false;  // decoded (or failed); without threads only
  };
  void wait();

  std::vector<Item> items_;
  std::vector<std::thread> workers_;
  std::atomic<std::size_t> next_{0};      // the next item a worker takes
  std::atomic<std::size_t> finished_{0};  // workers done
};

}  // namespace eng

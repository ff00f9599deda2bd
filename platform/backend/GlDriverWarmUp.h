// GlDriverWarmUp: loads Mesa's GL libraries on a thread of their own while
// SDL's video starts.
//
// SDL's GL renderer opens libGL, which opens Mesa's GLX library, which opens
// the DRI driver: some 30 ms of mapping and relocating (the driver brings
// LLVM), all on the frame thread and before the first frame. Nothing of it
// needs the display, so it can run while SDL connects to the X server and reads
// the keyboard maps. The libraries are opened as their own loaders open them,
// so SDL and Mesa find them loaded and go on as they would have.
//
// It only starts where Mesa's GLX will be the driver: an X11 display, SDL's
// default or "opengl" renderer, no NVIDIA kernel driver, no other GLX vendor
// or GL library asked for. The DRI driver is the file every Mesa driver links
// to ("swrast_dri.so", the megadriver) or, without a GPU render node, the one
// that will be used. A missing file is no error: SDL loads what it finds.
//
// While the loader works it holds the lock a new thread waits for, so it is
// started only after the window's other threads were made.
#pragma once

#include <string>
#include <thread>
#include <vector>

namespace eng {

class GlDriverWarmUp {
 public:
  // Starts the loading when `start` (normally wanted()); otherwise does nothing.
  explicit GlDriverWarmUp(bool start = wanted());
  // Waits for the loading, then lets go of the libraries (SDL holds its own).
  ~GlDriverWarmUp();
  GlDriverWarmUp(const GlDriverWarmUp&) = delete;
  GlDriverWarmUp& operator=(const GlDriverWarmUp&) = delete;

  // Whether this process's window will draw with Mesa's GLX (from the
  // environment and SDL's hints; never loads anything).
  static bool wanted();
  // Whether SDL's video will be X11's: a display, and no other video driver named.
  static bool x11_video();
  bool started() const { return thread_.joinable(); }

 private:
  void load();

  std::thread thread_;
  std::vector<void*> handles_;  // written by the thread, read after the join
};

}  // namespace eng

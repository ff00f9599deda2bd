// SoftwareGl: whether SDL's GL renderer would draw on this display through
// Mesa's software rasteriser, and then SDL's software renderer instead.
//
// Where the X server gives Mesa no GPU (Xvfb, most VNC servers, a machine
// without a GPU driver), GL is llvmpipe: a GPU emulated on the CPU's cores.
// For this game's 2D frames SDL's software renderer draws the same pictures
// with a seventh of the CPU time, in less than half the memory, and shows its
// first frame sooner; neither waits for the display's refresh there. A
// renderer named by the player (SDL_RENDER_DRIVER) is always kept.
#pragma once

namespace eng {

class SoftwareGl {
 public:
  // Finds out, asking the X server when the environment leaves it open.
  SoftwareGl();
  // Lets go of the connection it asked on (see close).
  ~SoftwareGl();
  SoftwareGl(const SoftwareGl&) = delete;
  SoftwareGl& operator=(const SoftwareGl&) = delete;

  // Whether Mesa would draw GL for this X11 display in software: told so by
  // LIBGL_ALWAYS_SOFTWARE, or the server offers neither of Mesa's ways to a
  // GPU (DRI3, DRI2) nor NVIDIA's. False wherever it cannot tell.
  bool only_software() const { return only_software_; }

  // When SDL would pick its GL renderer, no renderer is named and GL here is
  // only software: names SDL's software renderer and returns true.
  bool prefer_software_renderer() const;

  // Closes the connection the question was asked on. An X server whose last
  // client leaves starts afresh, which the next client waits for (some 50 ms
  // on Xvfb), so it is kept until SDL's video has connected.
  void close();

 private:
  bool only_software_ = false;
  void* xcb_ = nullptr;         // libxcb, while the connection is open
  void* connection_ = nullptr;  // xcb_connection_t
};

}  // namespace eng

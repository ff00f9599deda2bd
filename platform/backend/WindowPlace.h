// WindowPlace: the window's place and size, kept between launches in
// "window.json" of the data folder.
//
// What is read is held to the displays: a size larger than the usable area of
// the display the window lands on is cut down to it (a 16384x16384 window
// would need gigabytes of frame buffers), and a place that is on no display is
// dropped for the centre. A file that does not read (a link and anything but
// a regular file included) is kept aside as "window.json.damaged-N" with a
// log line and the defaults are used. Saves replace the file whole
// (AtomicFile); one that cannot be written leaves no temporary file behind.
#pragma once

#include <climits>
#include <filesystem>
#include <vector>

namespace eng {

class Log;

struct WindowPlace {
  static constexpr int centred = INT_MIN;  // x or y: centre on the first display
  static constexpr int min_w = 160, min_h = 90;
  int x = centred, y = centred, w = 1280, h = 720;
};

// A display's usable area (without task bars), in screen coordinates.
struct DisplayArea {
  int x = 0, y = 0, w = 0, h = 0;
};

// The place for a new window: `defaults` with what window.json of `data_dir`
// holds, held to `displays` (the first is used when the place is on none).
WindowPlace load_window_place(const std::filesystem::path& data_dir, WindowPlace defaults,
                              const std::vector<DisplayArea>& displays, Log& log);
// The two halves of it: what window.json holds (or `defaults`), read before
// the displays are known, and that place held to `displays`. A damaged file
// is kept aside only by the copy that `holds_folder`.
WindowPlace read_window_place(const std::filesystem::path& data_dir, WindowPlace defaults, Log& log, bool holds_folder);
WindowPlace fit_window_place(WindowPlace place, const std::vector<DisplayArea>& displays, Log& log);

// Writes `place` to window.json of `data_dir` by atomic replacement; false,
// with a log line and no temporary file left, when it cannot.
bool save_window_place(const std::filesystem::path& data_dir, const WindowPlace& place, Log& log);

}  // namespace eng

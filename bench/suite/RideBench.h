// RideBench: the rendered ride, run in a child process of the suite so that
// each rendering configuration (set by the environment) starts SDL afresh.
// The autoplay bot rides scene "1" for a number of frames at 1280x720; each
// frame (the engine's frame and the renderer's draw and present) is timed and
// its heap allocations on the frame thread are counted. Frames in which an
// object was made or removed, or a text changed, are counted apart. Prints
// "key value" lines; with a draw-log file it records the draw calls instead
// of timing them.
#pragma once

#include <string>

namespace benchlog {

int ride_child(long frames, long skip, const std::string& draw_log);

}  // namespace benchlog

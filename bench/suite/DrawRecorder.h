// DrawRecorder: notes the SDL draw calls the game's renderer makes, in the
// suite's own process. The suite binary defines the SDL functions the renderer
// calls; each forwards to SDL's own and, while recording, appends the call to
// a DrawLog (textures by creation order, their pixels copied once per
// distinct picture). Calls SDL makes to itself are not noted.
#pragma once

#include <filesystem>
#include <string>

namespace benchlog {

// Starts noting every draw call from now on.
void start_recording();
// Stops and writes what was noted; false with `error` on failure.
bool stop_recording(const std::filesystem::path& file, std::string& error);

}  // namespace benchlog

// FuzzEntries: the readers of outside input, each wrapped as a function of raw
// bytes. The libFuzzer programs call them, and a test replays the corpus and
// every saved crash input through them, so the same code is fuzzed and tested.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Feeds one input to a reader; returns an empty string, or the broken
// property (a crash is a crash: it is not caught).
using Entry = std::string (*)(const std::uint8_t* data, std::size_t size);

struct Target {
  const char* name;  // also the folder name under fuzz/corpus and fuzz/regressions
  Entry run;
};

// A scene file loaded into an engine with every class of the game registered;
// what loads runs a few frames and is drawn once.
std::string scene_file(const std::uint8_t* data, std::size_t size);
// A settings file; what parses must survive a save and a second read unchanged.
std::string settings_file(const std::uint8_t* data, std::size_t size);
// An automation script; a refusal names its line.
std::string script(const std::uint8_t* data, std::size_t size);
// A recording file.
std::string recording(const std::uint8_t* data, std::size_t size);
// The services configuration: services.json, a line "%%", identifiers.json.
std::string services_config(const std::uint8_t* data, std::size_t size);
// A picture file decoded as the renderer decodes it, named .svg and .png.
std::string svg_file(const std::uint8_t* data, std::size_t size);
// A sound file played as an audio source plays it (SDL_mixer on the dummy device).
std::string wav_file(const std::uint8_t* data, std::size_t size);

// Every target above.
const std::vector<Target>& targets();

}  // namespace fuzz

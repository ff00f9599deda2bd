// SoakRide: a long autoplay ride of the game binary, headless, with random
// extra taps and back-key pauses from a seeded script, sampled on the way.
//
// The script is generated from the seed: the bot rides, the script adds taps
// and pauses (the bot resumes them) and a dump at a fixed interval. Each dump's
// live object count and the child's resident memory at that moment are kept;
// the final dump is kept whole for the determinism check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace test {

struct SoakSample {
  double frame_time = 0;  // seconds of frames run so far
  double game_time = 0;   // scaled game time of the dump
  std::int64_t live_objects = 0;
  std::int64_t dead_tagged = 0;  // active objects tagged "dead" (obstacles on the road)
  long rss_kb = 0;               // resident memory of the child when the dump was read
  long peak_rss_kb = 0;          // its high-water mark so far
  std::string scene;
};

struct SoakResult {
  int exit_code = -1;  // -1 when the child did not exit normally
  std::string errors;  // standard error of the child
  std::vector<SoakSample> samples;
  nlohmann::json final_dump;
  std::map<std::string, long> sounds;  // plays per sound over the ride
  double wall_seconds = 0;
};

// The script of a ride of `frames` frames with a dump every `dump_every` frames.
std::string soak_script(std::uint32_t seed, long frames, long dump_every);

// Runs the game binary on scene "1" with the bot and the script, in a fresh
// data folder under `scratch`.
SoakResult run_soak_ride(const std::string& binary, std::uint32_t seed, long frames, long dump_every,
                         const std::filesystem::path& scratch);

}  // namespace test

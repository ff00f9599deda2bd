// RecordedRide: a real ride recorded by the game itself (the kovan-cycling
// program, headless, the autoplay bot riding from the start-up screen), left
// from the pause panel after `seconds` of riding; the recording's text and
// the score the game reported for it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/RunGame.h"
#include "tests/support/TempContent.h"

namespace test {

struct RecordedRide {
  std::string recording;  // as --record wrote it
  std::int64_t score = -1;
  std::string why;  // when it could not be recorded
};

inline RecordedRide record_ride(std::uint64_t seed, int seconds) {
  test::TempContent dir;
  const auto file = dir.data() / "ride.json";
  const std::string script = "until scene \"1\" 60\nwait " + std::to_string(seconds) +
                             "\nclick MainMenuManager.Pause\nwait 0.5\nclick major_distance.home\nwait 0.2\ndump\n";
  const auto r = test::run_game("--headless --autoplay --seed " + std::to_string(seed) + " --data-dir " +
                                    (dir.data() / "progress").string() + " --record " + file.string() + " --script -",
                                script, dir.data() / "scratch");
  RecordedRide ride;
  const auto dumps = r.dumps();
  if (r.code != 0 || dumps.empty()) return ride.why = r.err, ride;
  const auto& posted = dumps.back()["services"]["scores_posted"];
  if (!posted.is_array() || posted.empty()) return ride.why = "the game reported no score", ride;
  ride.score = posted.back()["score"].get<std::int64_t>();
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  ride.recording = text.str();
  return ride;
}

}  // namespace test

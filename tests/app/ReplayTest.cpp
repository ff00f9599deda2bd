// Replays: a recorded ride played back ends with the same dump, frame for frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/store/SettingsStore.h"
#include "tests/support/LogAndFiles.h"
#include "tests/support/RunGame.h"
#include "tests/support/TempContent.h"

namespace test {
TEST(Replay, ReplayedRideEndsWithTheSameDump) {
  test::TempContent a, b;
  const auto rec = a.data() / "ride.json";
  const std::string script =
      "set stored_coins 120\nwait 2\ntap\nwait 0.3\ntap\nwait 3\ntap\nwait 6\ntap\nwait 4\ndump\n";
  const auto recorded = test::run_game("--headless --scene 1 --seed 7 --data-dir " + a.data().string() +
                                           " --record " + rec.string() + " --script -",
                                       script, a.data());
  ASSERT_EQ(recorded.code, 0) << recorded.err;
  const auto replayed = test::run_game(
      "--headless --data-dir " + b.data().string() + " --replay " + rec.string() + " --script -", "dump\n", b.data());
  ASSERT_EQ(replayed.code, 0) << replayed.err;
  const auto d1 = recorded.dumps(), d2 = replayed.dumps();
  ASSERT_EQ(d1.size(), 1u);
  ASSERT_EQ(d2.size(), 1u);
  EXPECT_EQ(d1[0]["frame"], d2[0]["frame"]);
  EXPECT_EQ(d1[0]["state"], d2[0]["state"]);
  EXPECT_EQ(d1[0]["objects"], d2[0]["objects"]);
  EXPECT_EQ(d1[0]["settings"], d2[0]["settings"]);
  EXPECT_EQ(d1[0]["sounds"], d2[0]["sounds"]);
  EXPECT_EQ(d1[0]["tags"], d2[0]["tags"]);
}

// A replay starts from the recorded settings alone: what the data folder holds
// changes nothing in the ride, and the replay leaves the folder as it was.
TEST(Replay, IgnoresAndKeepsThePlayersProgress) {
  test::TempContent a, b;
  const auto rec = a.data() / "ride.json";
  const std::string script = "set stored_coins 10\nwait 2\ntap\nwait 3\ntap\nwait 6\ndump\n";
  const auto recorded = test::run_game("--headless --scene 1 --seed 3 --data-dir " + a.data().string() +
                                           " --record " + rec.string() + " --script -",
                                       script, a.data());
  ASSERT_EQ(recorded.code, 0) << recorded.err;
  // A player whose upgrades and coins differ from the recording's.
  const std::string progress =
      eng::SettingsStore::serialise({{"Image0", 5}, {"Image3", 5}, {"stored_coins", 9000}, {"arrived", 700}});
  std::ofstream(b.data() / "settings.kv", std::ios::binary) << progress;
  const auto replayed = test::run_game(
      "--headless --data-dir " + b.data().string() + " --replay " + rec.string() + " --script -", "dump\n", b.data());
  ASSERT_EQ(replayed.code, 0) << replayed.err;
  const auto d1 = recorded.dumps(), d2 = replayed.dumps();
  ASSERT_EQ(d1.size(), 1u);
  ASSERT_EQ(d2.size(), 1u);
  EXPECT_EQ(d1[0]["state"], d2[0]["state"]);
  EXPECT_EQ(d1[0]["settings"], d2[0]["settings"]);
  EXPECT_EQ(test::slurp(b.data() / "settings.kv"), progress);
  EXPECT_FALSE(std::filesystem::exists(b.data() / "settings.kv.bak"));
}

// A window played by hand rides a fresh seed each launch, and its recording
// keeps that seed, so that the recording replays the street it rode.
TEST(Replay, AWindowSessionRecordsTheSeedItRode) {
  test::TempContent a;
  std::uint64_t seeds[2] = {};
  for (int i = 0; i < 2; ++i) {
    const auto rec = a.data() / ("window" + std::to_string(i) + ".json");
    const auto data = a.data() / ("d" + std::to_string(i));
    std::filesystem::create_directories(data);
    // The window on SDL's offscreen driver, closed after two seconds as a window
    // manager closes it (SDL turns the signal into a quit).
    const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy timeout -s TERM 2 " +
                            std::string(KC_GAME_BINARY) + " --scene 1 --data-dir " + data.string() + " --record " +
                            rec.string() + " 2> " + (data / "stderr.txt").string();
    std::system(cmd.c_str());
    const auto file = nlohmann::json::parse(test::slurp(rec), nullptr, false);
    ASSERT_TRUE(file.is_object()) << test::slurp(data / "stderr.txt");
    seeds[i] = file["seed"].get<std::uint64_t>();
    const auto replayed = test::run_game("--headless --data-dir " + data.string() + " --replay " + rec.string() +
                                             " --script -",
                                         "dump\n", data);
    EXPECT_EQ(replayed.code, 0) << replayed.err;
  }
  EXPECT_NE(seeds[0], 1u);
  EXPECT_NE(seeds[0], seeds[1]);
}

TEST(Replay, BrokenRecordingGetsOneMessage) {
  test::TempContent a;
  const std::pair<const char*, const char*> cases[] = {
      {"not json", "not valid JSON"},
      {R"({"seed": 1, "scene": "1"})", "\"end_frame\""},
      {R"({"seed": 1, "scene": "1", "end_frame": 5, "settings": {"a=b": 1}})", "the settings store takes no key \"a=b\""},
      {R"({"seed": 1, "scene": "1", "end_frame": 5, "events": [{"frame": 3, "kind": "fly"}]})", "unknown event kind"},
      {R"({"seed": 1, "scene": "1", "end_frame": 5, "events": [{"frame": 3, "kind": "tap"}, {"frame": 1, "kind": "tap"}]})",
       "not in frame order"},
  };
  for (const auto& [text, message] : cases) {
    const auto file = a.data() / "r.json";
    std::ofstream(file) << text;
    const auto r = test::run_game("--headless --data-dir " + a.data().string() + " --replay " + file.string(), "",
                                  a.data());
    EXPECT_EQ(r.code, 2) << text;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

}  // namespace test

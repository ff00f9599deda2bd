// Replays: a recorded ride played back ends with the same dump, frame for frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameClasses.h"
#include "platform/backend/HeadlessRunner.h"
#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"
#include "platform/headless/Recording.h"
#include "platform/services/sim/SimulatedServices.h"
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
  const auto recorded = test::run_game("--headless --scene 1 --seed 7 --data-dir " + a.data().string() + " --record " +
                                           rec.string() + " --script -",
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
  const auto recorded = test::run_game("--headless --scene 1 --seed 3 --data-dir " + a.data().string() + " --record " +
                                           rec.string() + " --script -",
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

// The engine keeps every session's recording in memory: a ride played in
// this process, written down from there and replayed by the game, ends in the
// same dump.
TEST(Replay, RideRecordedInMemoryReplaysToTheSameDump) {
  test::TempContent a, b;
  std::string recorded_dump;
  const auto rec = a.data() / "ride.json";
  {
    eng::Engine engine(eng::EngineConfig{KC_SOURCE_CONTENT_DIR, a.data(), 7, false}, eng::platform_parts());
    register_game_classes(engine.registry());
    eng::set_services(engine, eng::make_simulated_services(engine));
    ASSERT_EQ(engine.start("1"), "");
    std::string err;
    eng::HeadlessOptions options;
    ASSERT_TRUE(
        eng::parse_script("set stored_coins 120\nwait 2\ntap\nwait 0.3\ntap\nwait 3\ntap\nkey space\n"
                          "wait 6\ntap\nwait 4\ndump\n",
                          options.script, err))
        << err;
    std::ostringstream out;
    ASSERT_EQ(eng::run_headless(engine, options, out), 0);
    recorded_dump = out.str();
    const eng::Recording r = eng::Recording::of(engine);
    EXPECT_EQ(r.seed, 7u);
    EXPECT_EQ(r.scene, "1");
    EXPECT_EQ(r.end_frame, 918);
    EXPECT_EQ(r.game_version, KC_VERSION);
    ASSERT_TRUE(r.save(rec, err)) << err;
  }
  const auto replayed = test::run_game(
      "--headless --data-dir " + b.data().string() + " --replay " + rec.string() + " --script -", "dump\n", b.data());
  ASSERT_EQ(replayed.code, 0) << replayed.err;
  const auto d1 = nlohmann::json::parse(recorded_dump, nullptr, false);
  const auto d2 = replayed.dumps();
  ASSERT_FALSE(d1.is_discarded());
  ASSERT_EQ(d2.size(), 1u);
  for (const char* key : {"frame", "state", "objects", "settings", "sounds", "tags"})
    EXPECT_EQ(d1[key], d2[0][key]) << key;
  const auto file = nlohmann::json::parse(test::slurp(rec), nullptr, false);
  EXPECT_EQ(file["version"], 1);
  EXPECT_FALSE(file["settings"].contains("stored_coins")) << "the recording starts from the settings before the ride";
}

// Recordings written before the format had a version are version 1 and
// replay as they did; a file of another version is refused with one line.
TEST(Replay, FormatVersions) {
  test::TempContent a;
  struct Case {
    const char* name;
    const char* version;  // the "version" member, or empty for none
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"no version (the first format)", "", 0, ""},
      {"version 1", R"("version": 1, )", 0, ""},
      {"version 2", R"("version": 2, )", 2, "a recording of format version 2; this game reads version 1"},
      {"version 0", R"("version": 0, )", 2, "format version 0"},
      {"version as text", R"("version": "1", )", 2, "format version \"1\""},
      {"version 1.5", R"("version": 1.5, )", 2, "format version 1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = a.data() / "r.json";
    std::ofstream(file) << "{" << c.version << R"("seed": 3, "scene": "1", "settings": {"stored_coins": 10},
                              "events": [{"frame": 30, "kind": "tap"}, {"frame": 40, "kind": "command", "line": "key space"}],
                              "end_frame": 90})";
    const auto r =
        test::run_game("--headless --data-dir " + a.data().string() + " --replay " + file.string(), "dump\n", a.data());
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.code == 0) {
      EXPECT_EQ(r.err, "");
      continue;
    }
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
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
    // The window on SDL's offscreen driver, closed after a few seconds as a
    // window manager closes it (SDL turns the signal into a quit). A signal
    // that lands before the game has started (a loaded machine) ends it with
    // nothing to write, so a longer wait is tried then.
    nlohmann::json file;
    for (int seconds : {2, 6, 15}) {
      const std::string cmd =
          "SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy timeout -s TERM " +
          std::to_string(seconds) + " " + std::string(KC_GAME_BINARY) + " --scene 1 --data-dir " + data.string() +
          " --record " + rec.string() + " 2> " + (data / "stderr.txt").string();
      std::system(cmd.c_str());
      file = nlohmann::json::parse(test::slurp(rec), nullptr, false);
      if (file.is_object()) break;
    }
    ASSERT_TRUE(file.is_object()) << test::slurp(data / "stderr.txt");
    seeds[i] = file["seed"].get<std::uint64_t>();
    const auto replayed = test::run_game(
        "--headless --data-dir " + data.string() + " --replay " + rec.string() + " --script -", "dump\n", data);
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
      {R"({"seed": 1, "scene": "1", "end_frame": 5, "settings": {"a=b": 1}})",
       "the settings store takes no key \"a=b\""},
      {R"({"seed": 1, "scene": "1", "end_frame": 5, "events": [{"frame": 3, "kind": "fly"}]})", "unknown event kind"},
      {R"({"seed": 1, "scene": "1", "end_frame": 5, "events": [{"frame": 3, "kind": "tap"}, {"frame": 1, "kind": "tap"}]})",
       "not in frame order"},
  };
  for (const auto& [text, message] : cases) {
    const auto file = a.data() / "r.json";
    std::ofstream(file) << text;
    const auto r =
        test::run_game("--headless --data-dir " + a.data().string() + " --replay " + file.string(), "", a.data());
    EXPECT_EQ(r.code, 2) << text;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

}  // namespace test

// The soak: the bot rides scene "1" of the game binary with random extra taps
// and pauses, twice with the same seed, side by side. Built with the sanitizers
// (the debug preset), any report ends the child with a failure. Checked: a
// clean exit, live objects and resident memory level off after the first
// quarter, and both rides end in the same state.
//
// Short by default; KC_SOAK_SECONDS sets the length in seconds of frames (the
// long soak of tools/soak.sh rides an hour), KC_SOAK_SEED the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "tests/soak/SoakRide.h"

namespace test {
namespace {

namespace fs = std::filesystem;

long env_number(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

struct Range {
  long min = 0, max = 0;
};

// Min and max of a field over samples [from, to) of the ride.
template <class Field>
Range range_of(const std::vector<SoakSample>& s, std::size_t from, std::size_t to, Field field) {
  Range r{field(s[from]), field(s[from])};
  for (std::size_t i = from; i < to; ++i) {
    r.min = std::min(r.min, static_cast<long>(field(s[i])));
    r.max = std::max(r.max, static_cast<long>(field(s[i])));
  }
  return r;
}

// The samples taken in the ride itself (not on the loading screen of a restart).
std::vector<SoakSample> in_ride(const std::vector<SoakSample>& all) {
  std::vector<SoakSample> v;
  std::copy_if(all.begin(), all.end(), std::back_inserter(v), [](const SoakSample& x) { return x.scene == "1"; });
  return v;
}

long sound_count(const SoakResult& r, const std::string& name) {
  const auto it = r.sounds.find(name);
  return it == r.sounds.end() ? 0 : it->second;
}

void print_ride(const char* label, const SoakResult& r) {
  const auto& s = r.samples;
  if (s.empty()) {
    std::printf("soak %s: exit %d, no dumps\n", label, r.exit_code);
    return;
  }
  std::printf("soak %s: exit %d, %.0f s of frames, %.0f s of game time, wall %.1f s, peak RSS %.1f MB\n", label,
              r.exit_code, s.back().frame_time, s.back().game_time, r.wall_seconds, s.back().peak_rss_kb / 1024.0);
  std::printf("  %ld jumps, %ld crashes, %ld button clicks, %ld coins, %zu of %zu dumps on a loading screen\n",
              sound_count(r, "jump"), sound_count(r, "death"), sound_count(r, "btnclick"), sound_count(r, "getcoin"),
              s.size() - in_ride(s).size(), s.size());
  // One line per quarter of the ride; live objects counted in the ride scene.
  for (int q = 0; q < 4; ++q) {
    const std::size_t from = s.size() * q / 4, to = std::max(from + 1, s.size() * (q + 1) / 4);
    const std::vector<SoakSample> part(s.begin() + from, s.begin() + to), ride = in_ride(part);
    const Range rss = range_of(part, 0, part.size(), [](const SoakSample& x) { return x.rss_kb; });
    std::printf("  quarter %d (to %5.0f s): RSS %.1f..%.1f MB", q + 1, part.back().frame_time, rss.min / 1024.0,
                rss.max / 1024.0);
    if (!ride.empty()) {
      const Range live = range_of(ride, 0, ride.size(), [](const SoakSample& x) { return x.live_objects; });
      std::printf(", live objects %ld..%ld", live.min, live.max);
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

// Levels off: nothing in the last half above the first quarter's top by more
// than a margin (the ride's own swing, not a growth).
template <class Field>
void expect_flat(const std::vector<SoakSample>& s, const char* what, long margin, Field field) {
  const std::size_t quarter = std::max<std::size_t>(1, s.size() / 4);
  const Range early = range_of(s, 0, quarter, field);
  const Range late = range_of(s, s.size() / 2, s.size(), field);
  EXPECT_LE(late.max, early.max + margin)
      << what << " grew: first quarter up to " << early.max << ", last half up to " << late.max;
}

}  // namespace

TEST(Soak, AutoplayRideStaysCleanBoundedAndRepeatable) {
  const long seconds = env_number("KC_SOAK_SECONDS", 300);
  const auto seed = static_cast<std::uint32_t>(env_number("KC_SOAK_SEED", 7));
  const long frames = seconds * 60, dump_every = 600;
  std::random_device rd;
  const fs::path scratch = fs::temp_directory_path() / ("kc-soak-" + std::to_string(rd()));

  SoakResult a, b;
  std::thread second([&] { b = test::run_soak_ride(KC_GAME_BINARY, seed, frames, dump_every, scratch / "b"); });
  a = test::run_soak_ride(KC_GAME_BINARY, seed, frames, dump_every, scratch / "a");
  second.join();
  print_ride("ride 1", a);
  print_ride("ride 2", b);

  for (const SoakResult* r : {&a, &b}) {
    ASSERT_EQ(r->exit_code, 0) << r->errors.substr(0, 4000);
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
      EXPECT_EQ(r->errors.find(report), std::string::npos) << r->errors.substr(0, 4000);
    ASSERT_EQ(r->samples.size(), static_cast<std::size_t>((frames + dump_every - 1) / dump_every));
    const std::vector<SoakSample> ride = in_ride(r->samples);
    ASSERT_GE(ride.size(), r->samples.size() / 2) << "the bot hardly rode";
    expect_flat(ride, "live objects", 40, [](const SoakSample& x) { return x.live_objects; });
    expect_flat(r->samples, "resident memory (kB)", 48 * 1024, [](const SoakSample& x) { return x.rss_kb; });
  }
  // The same seed, the same ride.
  for (const char* part : {"frame", "time", "settings", "state", "objects"})
    EXPECT_EQ(a.final_dump[part], b.final_dump[part]) << "the rides differ in \"" << part << "\"";
  std::printf("soak: final dumps %s\n", a.final_dump == b.final_dump ? "identical" : "differ");
  if (HasFailure())
    std::printf("soak: scripts, data and error output kept in %s\n", scratch.c_str());
  else
    fs::remove_all(scratch);
}

// The long ride with spare lives and continues: every continue leaves behind
// the obstacle that was hit, its collider switched off. Such obstacles must
// still leave the road, so from the tenth minute on the live objects and the
// obstacles on the road stay within a small margin of what they were then.
//
// KC_SOAK_LONG_SECONDS sets the length (seconds of frames, default an hour).
TEST(Soak, LongRideWithContinuesKeepsLiveObjectsFlat) {
  const long seconds = std::max(env_number("KC_SOAK_LONG_SECONDS", 3600), 900L);
  const auto seed = static_cast<std::uint32_t>(env_number("KC_SOAK_SEED", 7));
  const long frames = seconds * 60, dump_every = 600;
  std::random_device rd;
  const fs::path scratch = fs::temp_directory_path() / ("kc-soak-long-" + std::to_string(rd()));
  const SoakResult r = test::run_soak_ride(KC_GAME_BINARY, seed, frames, dump_every, scratch);
  print_ride("long ride", r);
  ASSERT_EQ(r.exit_code, 0) << r.errors.substr(0, 4000);
  const long crashes = sound_count(r, "death");
  ASSERT_GE(crashes, seconds / 200) << "too few crashes to leave obstacles behind";

  std::vector<SoakSample> late;
  for (const SoakSample& x : in_ride(r.samples))
    if (x.frame_time >= 600) late.push_back(x);
  ASSERT_GE(late.size(), 10u);
  // The first five minutes after the tenth set the level.
  const std::size_t window = std::min<std::size_t>(30, late.size() / 2);
  const Range start_live = range_of(late, 0, window, [](const SoakSample& x) { return x.live_objects; });
  const Range end_live =
      range_of(late, late.size() - window, late.size(), [](const SoakSample& x) { return x.live_objects; });
  const Range dead = range_of(late, 0, late.size(), [](const SoakSample& x) { return x.dead_tagged; });
  std::printf(
      "long ride: %ld crashes; live objects %ld..%ld after ten minutes, %ld..%ld at the end; "
      "obstacles on the road %ld..%ld\n",
      crashes, start_live.min, start_live.max, end_live.min, end_live.max, dead.min, dead.max);
  EXPECT_LE(end_live.max, start_live.max + 8);
  // The road holds at most a few obstacles at once; the ones disarmed by a
  // continue used to stay on it, far off screen, until the next restart.
  EXPECT_LE(dead.max, 3) << "obstacles pile up on the road";
  if (!HasFailure()) fs::remove_all(scratch);
}

TEST(Soak, ScriptIsFixedBySeedAndCoversTheRide) {
  const std::string one = test::soak_script(3, 6000, 600);
  EXPECT_EQ(one, test::soak_script(3, 6000, 600));
  EXPECT_NE(one, test::soak_script(4, 6000, 600));
  long frames = 0, dumps = 0, taps = 0, backs = 0;
  std::istringstream in(one);
  for (std::string verb; in >> verb;) {
    if (verb == "#") std::getline(in, verb);
    if (verb == "frames") {
      long n = 0;
      in >> n;
      EXPECT_GT(n, 0);
      frames += n;
      EXPECT_LE(frames, 600 * (dumps + 1)) << "a dump was skipped";
    }
    dumps += verb == "dump";
    taps += verb == "tap";
    backs += verb == "back";
  }
  EXPECT_EQ(frames, 6000);
  EXPECT_EQ(dumps, 10);
  EXPECT_GT(taps, 10);
  EXPECT_GT(backs, 1);
}

}  // namespace test

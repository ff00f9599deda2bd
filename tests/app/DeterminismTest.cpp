// Determinism: a seeded ten-minute autoplay ride from the start-up scene ends
// in one exact final dump, pinned here by its hash, so that any change to the
// simulation (durations, scene values, physics, random draws) shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/RunGame.h"
#include "tests/support/TempContent.h"

namespace test {
namespace {

// FNV-1a, 64 bits.
std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

}  // namespace

TEST(Determinism, TenMinuteAutoplayRideEndsInThePinnedDump) {
  // A change that is meant to change the simulation changes this value. To
  // pin the new one, run the same ride and hash its dump line:
  //   build/release/kovan-cycling --headless --autoplay --seed 11 --data-dir "$(mktemp -d)" --script - <<< $'wait 600\ndump'
  // and put the FNV-1a hash of that line (without its newline) here; the
  // failure message of this test prints it too.
  constexpr std::uint64_t pinned = 0xdc699b0a60e279eeull;

  test::TempContent dir;
  const auto r = test::run_game("--headless --autoplay --seed 11 --data-dir " + dir.data().string() + " --script -",
                                "wait 600\ndump\n", dir.data());
  ASSERT_EQ(r.code, 0) << r.err;
  std::string line = r.out;
  while (!line.empty() && line.back() == '\n') line.pop_back();
  ASSERT_EQ(line.find('\n'), std::string::npos) << "one dump line expected";
  // The ride really rode: ten minutes of frames in the ride scene.
  const auto dump = nlohmann::json::parse(line, nullptr, false);
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_EQ(dump["frame"], 36000);
  EXPECT_EQ(dump["scene"], "1");
  EXPECT_EQ(fnv1a(line), pinned) << "final dump hash 0x" << std::hex << fnv1a(line) << "\n" << line.substr(0, 400);
}

}  // namespace test

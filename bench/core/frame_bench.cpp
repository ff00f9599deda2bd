// The cost of one headless frame of a scene with 1,000 objects that each carry
// a component with a frame tick (steps 1 to 5 of the loop, no rendering).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/backend/PlatformParts.h"
#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "tests/support/Harness.h"

namespace {

class Drifter : public eng::Component {
 public:
  float speed = 1;
  // Scaled by the frame's time, so speed is in units per second: speed 3 over 0.02 s moves 0.06 to
  // the left.
  void on_frame() override { object().translate({-speed * engine().time().delta(), 0}); }
  static void reflect(eng::ClassBuilder<Drifter>& c) { c.field("speed", &Drifter::speed); }
};

void BM_Frame1000Objects(benchmark::State& state) {
  // The path is fixed, so each run overwrites the scene file of the last.
  const auto root = std::filesystem::temp_directory_path() / "kc-bench-frame";
  std::filesystem::create_directories(root / "content" / "scenes");
  {
    test::json objects = test::json::array();
    // Speeds cycle through 1 to 5 and the last argument through t0 to t7: object 13 gets speed 4
    // and "t5".
    for (int i = 0; i < 1000; ++i)
      objects.push_back(test::object("O" + std::to_string(i), {0, 0},
                                     test::json::array({{{"class", "Drifter"}, {"speed", 1 + i % 5}}}),
                                     "t" + std::to_string(i % 8)));
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // engine reads it.
    std::ofstream(root / "content" / "scenes" / "bench.json") << test::json{{"objects", objects}}.dump();
  }
  eng::Engine engine(eng::EngineConfig{root / "content", root / "data", 1, false}, eng::platform_parts());
  // Must come before start(), which loads a scene that names this class.
  engine.registry().add<Drifter>("Drifter");
  if (!engine.start("bench").empty()) {
    state.SkipWithError("scene did not load");
    return;
  }
  // Stepped outside the timed loop, so first-frame work is not measured.
  test::step_frames(engine);
  for (auto _ : state) test::step_frames(engine);
  state.counters["objects"] = static_cast<double>(engine.scene()->live_objects());
}
BENCHMARK(BM_Frame1000Objects);

}  // namespace

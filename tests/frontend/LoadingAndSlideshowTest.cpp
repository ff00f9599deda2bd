// The loading bar and the slideshow on small fixture scenes: the percentage
// label, the single load of "Homepage", and the one-second picture steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/FrontendClasses.h"
#include "frontend/change.h"
#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"
#include "platform/render/Image.h"
#include "platform/render/TextLabel.h"
#include "tests/support/Harness.h"
#include "tests/support/TempContent.h"

namespace test {
namespace {

// Drives whole engines frame by frame over tiny scenes written to a temporary folder, then reads
// back the labels, pictures and scene names that result. The fixture writes the target scenes, and
// each test adds its starting scene before the engine starts. Durations are checked by counting
// steps, 60 to a second, with a few frames of tolerance. A static wake count, set back to zero
// before each test, tells how often the home scene was loaded.
constexpr double dt = test::frame_dt;

// Counts how often a scene holding it woke.
class WakeCounter : public eng::Component {
 public:
  static inline int wakes = 0;
  void on_wake() override { ++wakes; }
  static void reflect(eng::ClassBuilder<WakeCounter>&) {}
};

class LoadingAndSlideshow : public ::testing::Test {
 protected:
  test::TempContent tmp;
  void SetUp() override {
    WakeCounter::wakes = 0;
    // Each load of this scene wakes its one counter, so the wake count equals the number of loads.
    tmp.scene("Homepage", R"({"objects": [{"name": "Home", "components": [{"class": "WakeCounter"}]}]})");
    tmp.scene("1", R"({"objects": []})");
    tmp.write("pictures/first.svg", "<svg/>");
  }
  // The scene above names WakeCounter, so the class must be registered before that scene loads; an
  // unknown class makes the loader refuse the file.
  std::unique_ptr<eng::Engine> make() {
    auto e = std::make_unique<eng::Engine>(tmp.config(), eng::platform_parts());
    register_frontend_classes(e->registry());
    e->registry().add<WakeCounter>("WakeCounter");
    return e;
  }
};

}  // namespace

TEST_F(LoadingAndSlideshow, LoadingBarNeverShowsMoreThanOneHundredAndLoadsHomeOnce) {
  // 130 a second (2.17 a frame) overshoots 100 on its last step by almost 2.
  tmp.scene("startup", R"({"objects": [
    {"name": "Fill", "components": [{"class": "Image", "fill": 0}]},
    {"name": "Percent", "components": [{"class": "TextLabel", "text": ""}]},
    {"name": "Loader", "components": [{"class": "homepageprogressbar", "loadingBar": "Fill",
                                        "text": "Percent", "speed": 130}]}]})");
  auto e = make();
  ASSERT_EQ(e->start("startup"), "");
  int frames = 0, highest = -1;
  // The cap of 600 frames, ten seconds, ends the loop if the bar never finishes; the scene name
  // check below then fails.
  while (e->scene()->name() == "startup" && frames < 600) {
    test::step_frames(*e);
    ++frames;
    // The step may just have swapped scenes, and the new one has no "Percent" or "Fill" to look
    // up.
    if (e->scene()->name() != "startup") break;
    const std::string t = e->scene()->find("Percent")->get<eng::TextLabel>()->text;
    ASSERT_FALSE(t.empty());
    ASSERT_EQ(t.back(), '%');
    // stoi stops at the percent sign, so "97%" reads as 97.
    highest = std::max(highest, std::stoi(t));
    EXPECT_LE(e->scene()->find("Fill")->get<eng::Image>()->fill, 1.0f);
  }
  EXPECT_EQ(highest, 100);
  ASSERT_EQ(e->scene()->name(), "Homepage");
  // 100/130 s to fill, one more tick to notice, then 2 s.
  EXPECT_NEAR(frames * dt, 100.0 / 130.0 + 2.0, 3 * dt);
  // Ten more seconds leave room for a repeated load to show up as a second wake.
  test::step_frames(*e, 600);
  EXPECT_EQ(WakeCounter::wakes, 1);
}

TEST_F(LoadingAndSlideshow, SlideshowShowsEachPictureForOneSecondThenLoadsTheRide) {
  for (int pictures : {4, 2, 1}) {
    SCOPED_TRACE(pictures);
    // Fresh content for each count, so pictures from the round of four can't lengthen the round of
    // two.
    test::TempContent local;
    local.scene("1", R"({"objects": []})");
    local.write("pictures/first.svg", "<svg/>");
    for (int i = 0; i < pictures; ++i) local.write("Sprites/0" + std::to_string(i) + ".svg", "<svg/>");
    local.scene("wait", R"({"objects": [{"name": "Show", "components": [
      {"class": "Image", "picture": "Sprites/00.svg"}, {"class": "change", "b1": "Show"}]}]})");
    eng::Engine e(local.config(), eng::platform_parts());
    register_frontend_classes(e.registry());
    ASSERT_EQ(e.start("wait"), "");
    // Frame numbers at which a new picture shows, and at which the ride loads.
    std::vector<std::pair<int, std::string>> steps;
    std::string last = "Sprites/00.svg";
    int loaded_at = -1;
    // Allows one second beyond the expected load; if none comes, loaded_at stays -1 and fails the
    // last check.
    for (int f = 1; f <= (pictures + 1) * 60 && loaded_at < 0; ++f) {
      test::step_frames(e);
      if (e.scene()->name() == "1") {
        loaded_at = f;
        break;
      }
      const std::string now = e.scene()->find("Show")->get<eng::Image>()->picture.name();
      if (now != last) steps.emplace_back(f, last = now);
    }
    // The first picture is up from the start, so four pictures give three changes, near frames 60,
    // 120 and 180, and the ride loads near 240.
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(pictures - 1));
    for (std::size_t k = 0; k < steps.size(); ++k) {
      EXPECT_EQ(steps[k].second, "Sprites/0" + std::to_string(k + 1) + ".svg");
      EXPECT_NEAR(steps[k].first, 60 * static_cast<int>(k + 1), 1);
    }
    EXPECT_NEAR(loaded_at, 60 * pictures, 1);
  }
}

TEST_F(LoadingAndSlideshow, SlideshowWithAnEmptyFolderStays) {
  tmp.scene("wait", R"({"objects": [{"name": "Show", "components": [
    {"class": "Image", "picture": "first.svg"}, {"class": "change", "b1": "Show"}]}]})");
  auto e = make();
  ASSERT_EQ(e->start("wait"), "");
  // Five seconds without a load; scene "1" exists from SetUp, so an attempt to load it would
  // change the name.
  test::step_frames(*e, 300);
  EXPECT_EQ(e->scene()->name(), "wait");
  EXPECT_TRUE(e->scene()->find("Show")->get<eng::Image>()->enabled);
}

}  // namespace test

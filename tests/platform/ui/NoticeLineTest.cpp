// The notice line: how long it shows, that each notice is a new picture, what
// it draws, and that presses pass through it to the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Canvas.h"
#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/ui/NoticeLine.h"
#include "tests/support/Harness.h"
#include "tests/support/RenderTestContent.h"

namespace test {
namespace {

using eng::NoticeLine;

// Keeps what is drawn on it.
class RecordingCanvas : public eng::Canvas {
 public:
  std::vector<eng::Rect> fills;
  std::vector<std::string> texts;
  void fill(eng::Rect r, eng::Color, float) override { fills.push_back(r); }
  void picture(const eng::Picture&, eng::Rect, float) override {}
  void text(const std::string& t, eng::Vec2, float, eng::Color, int) override { texts.push_back(t); }
};

struct ClickProbe : eng::Component {
  std::string last;
  void mark(std::string s) { last = std::move(s); }
  static void reflect(eng::ClassBuilder<ClickProbe>& c) { c.op("mark", &ClickProbe::mark); }
};

}  // namespace

TEST(NoticeLine, ShowsForItsTimeAndEachNoticeIsANewPicture) {
  NoticeLine n;
  EXPECT_FALSE(n.showing());
  RecordingCanvas idle;
  n.draw(idle);
  EXPECT_TRUE(idle.fills.empty() && idle.texts.empty());

  n.show("Progress is not being saved");
  const auto first = n.look();
  EXPECT_TRUE(n.showing());
  EXPECT_FALSE(n.modal());
  EXPECT_FALSE(n.holds_game_time());
  RecordingCanvas c;
  n.draw(c);
  ASSERT_EQ(c.texts.size(), 1u);
  EXPECT_EQ(c.texts[0], "Progress is not being saved");
  ASSERT_EQ(c.fills.size(), 1u);
  EXPECT_GE(c.fills[0].y + c.fills[0].h, eng::overlay_height - 30);  // along the bottom edge

  for (int i = 0; i < 60 * 7; ++i) n.tick(1.0f / 60);
  EXPECT_TRUE(n.showing()) << "hidden before its time";
  n.show("Again");  // a new notice starts its time anew
  EXPECT_NE(n.look(), first);
  for (int i = 0; i < 60 * 7; ++i) n.tick(1.0f / 60);
  EXPECT_TRUE(n.showing());
  n.tick(1.5f);
  EXPECT_FALSE(n.showing());
  EXPECT_EQ(n.seconds_left(), 0.0f);
}

TEST(NoticeLine, PressesUnderItGoToTheGame) {
  test::RenderTestContent t;
  t.engine().registry().add<ClickProbe>("ClickProbe");
  // A button right under the notice's strip, at the bottom centre.
  t.write("scenes/under.json", R"json({"objects": [
    {"name": "Probe", "components": [{"class": "ClickProbe"}]},
    {"name": "Low", "components": [{"class": "Button", "anchor": [0.5, 1], "pivot": [0.5, 1], "size": [300, 100],
                                    "on_click": "ClickProbe.mark(Low)"}]}]})json");
  t.start("under");
  NoticeLine n;
  t.engine().add_overlay(&n);
  n.show("A notice");
  test::step_frames(t.engine());
  auto* probe = t.engine().scene()->find("Probe")->get<ClickProbe>();
  t.engine().input().press_pointer({640, 670});
  test::step_frames(t.engine());
  EXPECT_EQ(probe->last, "Low");
  // Its time runs in the engine's frames, paused game or not.
  test::step_seconds(t.engine(), NoticeLine::shown_seconds + 0.1);
  EXPECT_FALSE(n.showing());
  t.engine().remove_overlay(&n);
}

}  // namespace test

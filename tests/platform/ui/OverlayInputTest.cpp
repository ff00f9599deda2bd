// Overlay anchoring, the window-to-reference mapping through the letterbox, and
// pointer presses routed to buttons by the engine.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/Image.h"
#include "platform/render/Letterbox.h"
#include "tests/support/RenderTestContent.h"
#include "tests/support/Harness.h"

namespace test {
namespace {

using eng::Vec2;

}  // namespace

TEST(Letterbox, MapsWindowPixelsToReferencePoints) {
  struct Case {
    int win_w, win_h, x, y;
    Vec2 expected;
  };
  const Case cases[] = {
      {1280, 720, 0, 0, {0, 0}},
      {1280, 720, 640, 360, {640, 360}},
      {1920, 1080, 960, 540, {640, 360}},
      {1920, 1080, 1920, 1080, {1280, 720}},
      // 1000x1000: scale 0.78125, bars of 218.75 px above and below.
      {1000, 1000, 500, 500, {640, 360}},
      {1000, 1000, 0, 219, {0, 0.32f}},
      {1000, 1000, 500, 100, {640, -152}},  // on the top bar: outside the overlay
      // A wide window: bars left and right.
      {2560, 720, 640, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    const Vec2 p = eng::window_to_reference(c.x, c.y, c.win_w, c.win_h);
    EXPECT_NEAR(p.x, c.expected.x, 0.01f) << c.win_w << "x" << c.win_h << " at " << c.x << "," << c.y;
    EXPECT_NEAR(p.y, c.expected.y, 0.01f) << c.win_w << "x" << c.win_h << " at " << c.x << "," << c.y;
  }
}

TEST(Letterbox, AnchoredWidgetsKeepTheirPlaceAtAnyWindowSize) {
  test::RenderTestContent t;
  t.write("scenes/anchors.json", R"({"objects": [
    {"name": "Corner", "components": [{"class": "Image", "anchor": [1, 1], "pivot": [1, 1],
                                       "position": [-10, -10], "size": [100, 50]}],
     "children": [{"name": "Inner", "components": [{"class": "Image", "anchor": [0, 0], "pivot": [0, 0],
                                                    "position": [5, 5], "size": [20, 20]}]}]}]})");
  t.start("anchors");
  const auto* corner = t.engine().scene()->find("Corner")->get<eng::Image>();
  const auto* inner = t.engine().scene()->find("Inner")->get<eng::Image>();
  const eng::Rect r = corner->rect();
  EXPECT_FLOAT_EQ(r.x, 1170);
  EXPECT_FLOAT_EQ(r.y, 660);
  const eng::Rect ir = inner->rect();
  EXPECT_FLOAT_EQ(ir.x, 1175);
  EXPECT_FLOAT_EQ(ir.y, 665);

  struct Case {
    int win_w, win_h;
    Vec2 window_corner;  // where the widget's top left lands in the window
  };
  for (const Case& c : {Case{1280, 720, {1170, 660}}, Case{1920, 1080, {1755, 990}},
                        Case{1000, 1000, {914.0625f, 734.375f}}}) {
    const eng::Letterbox lb = eng::Letterbox::fit(c.win_w, c.win_h);
    const Vec2 w = lb.to_window({r.x, r.y});
    EXPECT_NEAR(w.x, c.window_corner.x, 0.01f) << c.win_w << "x" << c.win_h;
    EXPECT_NEAR(w.y, c.window_corner.y, 0.01f) << c.win_w << "x" << c.win_h;
    // And back: a press on that window pixel lands on the widget.
    const Vec2 back = eng::window_to_reference(static_cast<int>(w.x) + 1, static_cast<int>(w.y) + 1, c.win_w, c.win_h);
    EXPECT_TRUE(r.contains(back)) << c.win_w << "x" << c.win_h;
  }
}

namespace {

// Records which button's action ran.
class ClickProbe : public eng::Component {
 public:
  std::string last;
  void mark(std::string s) { last = std::move(s); }
  static void reflect(eng::ClassBuilder<ClickProbe>& c) { c.op("mark", &ClickProbe::mark); }
};

}  // namespace

TEST(ButtonInput, PressesGoToTheTopmostActiveButtonElseCountAsFire1) {
  test::RenderTestContent t;
  t.engine().registry().add<ClickProbe>("ClickProbe");
  // B is listed first but sits on a higher layer, overlapping the right half of A.
  t.write("scenes/buttons.json", R"json({"objects": [
    {"name": "Probe", "components": [{"class": "ClickProbe"}]},
    {"name": "B", "components": [{"class": "Button", "position": [100, 0], "size": [200, 100], "layer": 1,
                                  "on_click": "ClickProbe.mark(B)"}]},
    {"name": "A", "components": [{"class": "Button", "size": [200, 100], "on_click": "ClickProbe.mark(A)"}]},
    {"name": "Hidden", "active": false,
     "components": [{"class": "Button", "anchor": [0, 0], "pivot": [0, 0], "size": [200, 200],
                     "on_click": "ClickProbe.mark(Hidden)"}]}]})json");
  t.start("buttons");
  test::step_frames(t.engine());
  auto* probe = t.engine().scene()->find("Probe")->get<ClickProbe>();

  struct Case {
    Vec2 press;
    const char* action;  // "" when no button took it
    bool fire1;
  } const cases[] = {
      {{560, 360}, "A", false},       // A alone
      {{700, 360}, "B", false},       // both: the higher layer wins
      {{800, 330}, "B", false},       // B alone
      {{100, 100}, "", true},         // an inactive button takes nothing
      {{1200, 700}, "", true},        // no button
  };
  for (const Case& c : cases) {
    probe->last.clear();
    t.engine().input().press_pointer(c.press);
    test::step_frames(t.engine());
    EXPECT_EQ(probe->last, c.action) << c.press.x << "," << c.press.y;
    EXPECT_EQ(t.engine().input().fire1_down(), c.fire1) << c.press.x << "," << c.press.y;
  }
}

}  // namespace test

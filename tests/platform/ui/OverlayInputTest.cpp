// Overlay anchoring, the window-to-reference mapping through the letterbox,
// pointer presses routed to buttons by the engine, the back key closing the
// topmost panel first, and where the focus ring starts on an opened panel.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/InputRouter.h"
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
  for (const Case& c :
       {Case{1280, 720, {1170, 660}}, Case{1920, 1080, {1755, 990}}, Case{1000, 1000, {914.0625f, 734.375f}}}) {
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
      {{560, 360}, "A", false},  // A alone
      {{700, 360}, "B", false},  // both: the higher layer wins
      {{800, 330}, "B", false},  // B alone
      {{100, 100}, "", true},    // an inactive button takes nothing
      {{1200, 700}, "", true},   // no button
  };
  for (const Case& c : cases) {
    probe->last.clear();
    t.engine().input().press_pointer(c.press);
    test::step_frames(t.engine());
    EXPECT_EQ(probe->last, c.action) << c.press.x << "," << c.press.y;
    EXPECT_EQ(t.engine().input().fire1_down(), c.fire1) << c.press.x << "," << c.press.y;
  }
}

namespace {

// A screen of one button (Base), and two panels above it that open on demand:
// Dialog, whose Close is its cancel button, and Notice, with none.
constexpr const char* panels_scene = R"json({"objects": [
    {"name": "Probe", "components": [{"class": "ClickProbe"}]},
    {"name": "Base", "components": [{"class": "Button", "position": [0, 200], "size": [200, 100], "main": true,
                                     "on_click": "ClickProbe.mark(Base)"}]},
    {"name": "Dialog", "active": false, "children": [
      {"name": "Ok", "components": [{"class": "Button", "position": [-150, 0], "size": [200, 100], "layer": 5,
                                     "on_click": "ClickProbe.mark(Ok)"}]},
      {"name": "Close", "components": [{"class": "Button", "position": [150, 0], "size": [200, 100], "layer": 5,
                                        "cancel": true, "on_click": "ClickProbe.mark(Close)"}]}]},
    {"name": "Notice", "active": false, "children": [
      {"name": "Got", "components": [{"class": "Button", "size": [200, 100], "layer": 5,
                                      "on_click": "ClickProbe.mark(Got)"}]}]}]})json";

}  // namespace

TEST(ButtonInput, BackPressesTheTopmostScreensCancelButtonElseReachesTheScene) {
  test::RenderTestContent t;
  t.engine().registry().add<ClickProbe>("ClickProbe");
  t.write("scenes/panels.json", panels_scene);
  t.start("panels");
  test::step_frames(t.engine());
  eng::Scene& scene = *t.engine().scene();
  auto* probe = scene.find("Probe")->get<ClickProbe>();
  struct Case {
    const char* open;     // the panel shown, or nullptr for the bare screen
    const char* pressed;  // the button back pressed ("" none)
    bool scene_hears;     // the back key is still down for the scene's objects
  } const cases[] = {
      {"Dialog", "Close", false},
      {"Notice", "", true},  // a panel without a cancel button
      {nullptr, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open ? c.open : "bare screen");
    for (const char* panel : {"Dialog", "Notice"})
      scene.find(panel)->set_active(c.open && panel == std::string(c.open));
    test::step_frames(t.engine());
    probe->last.clear();
    t.engine().input().press_back();
    test::step_frames(t.engine());
    EXPECT_EQ(probe->last, c.pressed);
    EXPECT_EQ(t.engine().input().back_down(), c.scene_hears);
  }
}

TEST(ButtonInput, AnOpenedPanelShowsTheRingAtOnceForKeysAndNotForTheMouse) {
  test::RenderTestContent t;
  t.engine().registry().add<ClickProbe>("ClickProbe");
  t.write("scenes/panels.json", panels_scene);
  t.start("panels");
  test::step_frames(t.engine());
  eng::Scene& scene = *t.engine().scene();
  const eng::InputRouter& router = *t.engine().input_router();
  EXPECT_EQ(router.focused_action(), "ClickProbe.mark(Base)");  // a main button shows the ring to everyone
  struct Case {
    const char* last_press;
    const char* focus;  // on the opened panel ("" hidden)
  } const cases[] = {
      {"key", "ClickProbe.mark(Ok)"},  // the panel's first button in reading order
      {"pointer", ""},
      {"controller", "ClickProbe.mark(Ok)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_press);
    scene.find("Dialog")->set_active(false);
    test::step_frames(t.engine());
    if (std::string(c.last_press) == "pointer")
      t.engine().input().press_pointer({40, 40});  // on no button
    else
      t.engine().input().press_command(std::string(c.last_press) == "key" ? eng::Input::Command::next
                                                                          : eng::Input::Command::left);
    test::step_frames(t.engine());
    scene.find("Dialog")->set_active(true);
    test::step_frames(t.engine());
    EXPECT_EQ(router.focused_action(), c.focus);
  }
}

}  // namespace test

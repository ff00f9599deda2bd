// The object model and the frame loop: hook order, routines under the time
// scale, routines ending with their owner, recycled memory (routines' frames,
// copies of templates), template copies, singleton clearing and the tag index.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/backend/PlatformParts.h"
#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/RecycledBlocks.h"
#include "platform/render/Animator.h"
#include "tests/support/Harness.h"
#include "tests/support/TempContent.h"

namespace test {
namespace {

std::vector<std::string> journal;

class Probe : public eng::Behaviour<Probe> {
 public:
  std::string label;
  eng::ObjRef buddy;
  std::int32_t counter = 0;

  void on_wake() override { journal.push_back(label + ":wake"); }
  void on_create() override {
    instance = this;
    journal.push_back(label + ":create");
  }
  void on_frame() override { journal.push_back(label + ":frame"); }
  void on_physics() override { journal.push_back(label + ":physics"); }
  void Tick() { ++counter; }
  void Add(std::int32_t n) { counter += n; }

  eng::Routine waiter(double seconds) {
    journal.push_back(label + ":wait");
    co_await eng::wait(seconds);
    journal.push_back(label + ":resumed");
    ++counter;
  }

  static void reflect(eng::ClassBuilder<Probe>& c) {
    c.instance()
        .field("label", &Probe::label)
        .field("buddy", &Probe::buddy)
        .field("counter", &Probe::counter)
        .op("Tick", &Probe::Tick)
        .op("Add", &Probe::Add);
  }
};

// A class with a frame hook only, and one that inherits it.
class FrameOnly : public eng::Component {
 public:
  void on_frame() override { journal.push_back("frame-only"); }
  static void reflect(eng::ClassBuilder<FrameOnly>&) {}
};
class InheritsFrame : public FrameOnly {
 public:
  static void reflect(eng::ClassBuilder<InheritsFrame>&) {}
};
// Switches its own object off in its frame hook.
class SwitchesOff : public eng::Component {
 public:
  void on_frame() override {
    journal.push_back("switch-off");
    object().set_active(false);
  }
  static void reflect(eng::ClassBuilder<SwitchesOff>&) {}
};

struct EngineTest : ::testing::Test {
  test::TempContent dir;
  std::unique_ptr<eng::Engine> engine;

  void start(const std::string& json) {
    journal.clear();
    dir.scene("s", json);
    engine = std::make_unique<eng::Engine>(dir.config(), eng::platform_parts());
    engine->registry().add<Probe>("Probe");
    engine->registry().add<FrameOnly>("FrameOnly");
    engine->registry().add<InheritsFrame>("InheritsFrame");
    engine->registry().add<SwitchesOff>("SwitchesOff");
    ASSERT_EQ(engine->start("s"), "");
  }
  void frames(int n) { test::step_frames(*engine, n); }
  eng::Scene& scene() { return *engine->scene(); }
  Probe* probe(const std::string& object) { return scene().find(object)->get<Probe>(); }
};

}  // namespace

TEST_F(EngineTest, HooksRunInLoopOrder) {
  start(R"({"objects": [
    {"name": "A", "components": [{"class": "Probe", "label": "a"}]},
    {"name": "B", "components": [{"class": "Probe", "label": "b"}]}]})");
  frames(2);
  // Every object wakes before any is created; creation comes before the first
  // frame tick. The first frame has no physics tick yet (less than 0.02 s
  // accumulated); the second has one, before the frame ticks.
  const std::vector<std::string> expected{"a:wake",  "b:wake",    "a:create",  "b:create", "a:frame",
                                          "b:frame", "a:physics", "b:physics", "a:frame",  "b:frame"};
  EXPECT_EQ(journal, expected);
}

TEST_F(EngineTest, TicksReachComponentsThatCameLaterAndStopAtRemoval) {
  start(R"({"objects": [
    {"name": "A", "components": [{"class": "SwitchesOff"}, {"class": "Probe", "label": "a"}]},
    {"name": "B", "components": [{"class": "FrameOnly"}]}]})");
  // Only the classes with their own hook are ticked, also through inheritance.
  const eng::Registry& reg = engine->registry();
  EXPECT_TRUE(reg.def<FrameOnly>().ticks_frame);
  EXPECT_FALSE(reg.def<FrameOnly>().ticks_physics);
  EXPECT_TRUE(reg.def<InheritsFrame>().ticks_frame);
  frames(1);
  // An object switched off by one of its components still ticks its others in that pass.
  EXPECT_EQ(journal, (std::vector<std::string>{"a:wake", "a:create", "switch-off", "a:frame", "frame-only"}));

  journal.clear();
  eng::GameObject& b = *scene().find("B");
  b.add<InheritsFrame>();  // created with the next pass, ticked from then on
  frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"frame-only", "frame-only"}));
  journal.clear();
  b.destroy();  // ticks no more from now on, and is gone at the end of the frame
  frames(2);
  EXPECT_TRUE(journal.empty());
}

TEST_F(EngineTest, PhysicsTicksFollowScaledTimeWithCatchUpLimit) {
  start(R"({"objects": [{"name": "A", "components": [{"class": "Probe", "label": "a"}]}]})");
  frames(60);  // one second: 50 ticks of 0.02 s
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:physics"), 50);
  journal.clear();
  engine->time().set_scale(0);
  frames(30);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:physics"), 0);
  engine->time().set_scale(1);
  journal.clear();
  engine->frame(5.0);  // a stall: at most a third of a second is caught up
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:physics"), 16);
}

TEST_F(EngineTest, RoutineWaitsCountScaledTime) {
  start(R"({"objects": [{"name": "A", "components": [{"class": "Probe", "label": "a"}]}]})");
  frames(1);
  Probe* p = probe("A");
  p->start(p->waiter(1.0));
  EXPECT_EQ(journal.back(), "a:wait");  // runs at once up to its first wait
  frames(30);
  engine->time().set_scale(0);
  frames(600);  // paused: the wait does not run out
  EXPECT_EQ(p->counter, 0);
  engine->time().set_scale(1);
  frames(29);
  EXPECT_EQ(p->counter, 0);
  frames(2);
  EXPECT_EQ(p->counter, 1);
}

TEST_F(EngineTest, RoutineEndsWithItsOwner) {
  start(R"({"objects": [{"name": "A", "components": [{"class": "Probe", "label": "a"}]}]})");
  frames(1);
  Probe* p = probe("A");
  p->start(p->waiter(0.5));
  EXPECT_EQ(scene().routine_count(), 1u);
  scene().find("A")->destroy();
  frames(1);
  EXPECT_EQ(scene().routine_count(), 0u);
  frames(60);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:resumed"), 0);
}

// A routine started after one of the same kind ended takes the memory of its
// frame and starts afresh in it: its own wait, its own end.
TEST_F(EngineTest, ARoutineReusesAnEndedRoutinesFrameAndStartsAfresh) {
  start(R"({"objects": [{"name": "A", "components": [{"class": "Probe", "label": "a"}]}]})");
  frames(1);
  Probe* p = probe("A");
  p->start(p->waiter(0.25));
  const std::size_t kept = eng::RecycledBlocks::kept();
  frames(20);
  ASSERT_EQ(p->counter, 1);
  EXPECT_EQ(eng::RecycledBlocks::kept(), kept + 1);  // the ended frame, kept
  p->start(p->waiter(2.0));
  EXPECT_EQ(eng::RecycledBlocks::kept(), kept);  // taken again
  frames(60);
  EXPECT_EQ(p->counter, 1);  // waits its own two seconds, not the quarter before
  frames(70);
  EXPECT_EQ(p->counter, 2);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:resumed"), 2);
  // One cut short by its owner's end gives its frame back too (with the
  // memory of the object, its component and its list of components).
  p->start(p->waiter(5.0));
  scene().find("A")->destroy();
  frames(1);
  EXPECT_EQ(eng::RecycledBlocks::kept(), kept + 4);
}

// A spawn built in the memory of removed copies starts from its template
// alone: none of the earlier copy's state, routines or handles carry over.
TEST_F(EngineTest, ACopyInRecycledMemoryStartsFromItsTemplateAlone) {
  start(R"({"objects": [{"name": "Outside"}],
            "templates": [{"name": "T", "components": [{"class": "Probe", "label": "tpl", "buddy": "Child"}],
                           "children": [{"name": "Child", "components": [{"class": "Probe", "label": "child"}]}]}]})");
  frames(1);
  eng::GameObject* tpl = scene().find("T");
  eng::GameObject& first = scene().instantiate(*tpl, {2, 0, 0}, 0);
  frames(1);
  Probe* was = first.get<Probe>();
  was->counter = 42;
  was->label = "changed";
  was->buddy = scene().find("Outside");
  was->start(was->waiter(30.0));
  first.children()[0]->set_active(false);
  const eng::ObjRef old_root(&first), old_child(first.children()[0]);
  const std::set<const void*> made{&first, first.children()[0], was, first.children()[0]->get<Probe>()};
  first.destroy();
  frames(1);
  EXPECT_EQ(scene().routine_count(), 0u);
  eng::GameObject& second = scene().instantiate(*tpl, {4, 0, 0}, 0);
  frames(1);
  // The same memory, objects and components alike.
  EXPECT_EQ(made, (std::set<const void*>{&second, second.children()[0], second.get<Probe>(),
                                         second.children()[0]->get<Probe>()}));
  const Probe* now = second.get<Probe>();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->counter, 0);
  EXPECT_EQ(now->label, "tpl");
  ASSERT_EQ(second.children().size(), 1u);
  EXPECT_EQ(now->buddy.get(), second.children()[0]);
  EXPECT_TRUE(second.children()[0]->active_in_hierarchy());
  EXPECT_EQ(scene().routine_count(), 0u);
  EXPECT_FALSE(old_root);
  EXPECT_FALSE(old_child);
  EXPECT_TRUE(eng::ObjRef(&second));
  frames(1900);  // the earlier copy's wait would have ended by now
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "changed:resumed"), 0);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "tpl:resumed"), 0);
}

// A scene starts with memory stocked for its spawns: the first copies of a
// template, before any copy was removed, take kept blocks, not the heap's,
// even when they are more objects than a general stock would hold.
TEST_F(EngineTest, TheFirstCopiesOfATemplateTakeMemoryStockedAtTheStart) {
  std::string children;
  for (int i = 0; i < 15; ++i)
    children += std::string(i ? "," : "") + R"({"name": "C)" + std::to_string(i) +
                R"(", "components": [{"class": "Probe", "label": "child"}]})";
  start(R"({"objects": [{"name": "Outside"}],
            "templates": [{"name": "T", "components": [{"class": "Probe", "label": "tpl"}],
                           "children": [)" +
        children + "]}]}");
  const std::size_t stocked = eng::RecycledBlocks::kept();
  eng::GameObject* tpl = scene().find("T");
  for (int i = 0; i < 4; ++i) scene().instantiate(*tpl, {static_cast<float>(i), 0, 0}, 0);
  frames(1);
  // Each copy is sixteen objects, their sixteen components and lists of them.
  EXPECT_LE(eng::RecycledBlocks::kept() + 4 * 48, stocked);
}

// Copies of an animated template share its states (read only) and keep
// parameters of their own: one copy's change shows in no other.
TEST_F(EngineTest, CopiesShareTheirAnimatorsStatesAndKeepTheirOwnParameters) {
  start(R"({"objects": [{"name": "Outside"}],
            "templates": [{"name": "T", "components": [{"class": "Animator",
                "parameters": [{"name": "run", "value": false}],
                "states": [{"name": "running", "when": ["run"]}, {"name": "idle", "unless": ["run"]}]}]}]})");
  eng::GameObject* tpl = scene().find("T");
  auto* a = scene().instantiate(*tpl, {0, 0, 0}, 0).get<eng::Animator>();
  auto* b = scene().instantiate(*tpl, {1, 0, 0}, 0).get<eng::Animator>();
  const auto* original = tpl->get<eng::Animator>();
  ASSERT_TRUE(a && b && original);
  a->set_bool("run", true);
  b->set_bool("jump", true);  // a parameter the template does not declare
  frames(1);
  EXPECT_EQ(a->state(), "running");
  EXPECT_EQ(b->state(), "idle");
  EXPECT_FALSE(original->get_bool("run"));
  EXPECT_FALSE(a->get_bool("jump"));
  EXPECT_EQ(original->parameters.size(), 1u);
  EXPECT_TRUE(a->states.shares(original->states));
  EXPECT_TRUE(b->states.shares(original->states));
  using States = eng::FieldType<eng::SharedList<eng::AnimState>>;
  EXPECT_EQ(States::dump(a->states), States::dump(original->states));
  EXPECT_EQ(States::dump(original->states).size(), 2u);
}

TEST_F(EngineTest, TemplateCopiesRemapInnerReferences) {
  start(R"({"objects": [{"name": "Outside", "tag": "t"}],
            "templates": [{"name": "T", "tag": "t", "position": [5, 1], "components": [
                             {"class": "Probe", "label": "tpl", "buddy": "Child"}],
                           "children": [{"name": "Child", "tag": "t", "position": [1, 0],
                             "components": [{"class": "Probe", "label": "child", "buddy": "Outside"}]}]}]})");
  frames(1);
  eng::GameObject* tpl = scene().find("T");
  EXPECT_FALSE(tpl->active_in_hierarchy());
  EXPECT_EQ(scene().find_all_with_tag("t").size(), 1u);  // the template and its child are not found
  eng::GameObject& copy = scene().instantiate(*tpl, {2, 3, 0}, 0);
  frames(1);
  ASSERT_EQ(copy.children().size(), 1u);
  eng::GameObject* child = copy.children()[0];
  EXPECT_EQ(copy.get<Probe>()->buddy.get(), child);                      // inside the copy: remapped
  EXPECT_EQ(child->get<Probe>()->buddy.get(), scene().find("Outside"));  // outside: kept
  EXPECT_FLOAT_EQ(child->position().x, 3);
  EXPECT_EQ(scene().find_all_with_tag("t").size(), 3u);
  EXPECT_NE(std::find(journal.begin(), journal.end(), "tpl:create"), journal.end());
}

TEST_F(EngineTest, SingletonClearedOnlyByItsOwnObject) {
  start(R"({"objects": [{"name": "A", "components": [{"class": "Probe", "label": "a"}]}],
            "templates": [{"name": "T", "components": [{"class": "Probe", "label": "copy"}]}]})");
  frames(1);
  Probe* first = Probe::instance;
  ASSERT_EQ(first, probe("A"));
  eng::GameObject& copy = scene().instantiate(*scene().find("T"), {0, 0, 0}, 0);
  frames(1);
  EXPECT_EQ(Probe::instance, copy.get<Probe>());  // the copy registered its own
  scene().find("A")->destroy();
  frames(1);
  EXPECT_EQ(Probe::instance, copy.get<Probe>());  // not cleared by the other object
  copy.destroy();
  frames(1);
  EXPECT_EQ(Probe::instance, nullptr);
  // A handle to a destroyed object reads as empty.
  eng::ObjRef gone(scene().find("T"));
  scene().find("T")->destroy();
  frames(1);
  EXPECT_FALSE(gone);
}

TEST_F(EngineTest, SceneUnloadClearsInstancesAndKeepsPersistentObjects) {
  dir.scene("next", R"({"objects": [{"name": "N"}]})");
  start(R"({"objects": [{"name": "A", "components": [{"class": "Probe", "label": "a"}]},
                        {"name": "Keep", "persistent": true, "components": [{"class": "Probe", "label": "k"}]}]})");
  frames(1);
  eng::GameObject* keep = scene().find("Keep");
  Probe::instance = probe("A");
  engine->load_scene("next");
  frames(1);
  EXPECT_EQ(scene().name(), "next");
  EXPECT_EQ(Probe::instance, nullptr);
  EXPECT_EQ(scene().find("Keep"), keep);
  EXPECT_EQ(scene().find("A"), nullptr);
}

TEST_F(EngineTest, TagIndexFindsActiveObjectsOnly) {
  start(R"({"objects": [{"name": "A", "tag": "coin"}, {"name": "B", "tag": "coin", "active": false},
                        {"name": "P", "active": false, "children": [{"name": "C", "tag": "coin"}]}]})");
  frames(1);
  EXPECT_EQ(scene().find_all_with_tag("coin").size(), 1u);
  scene().find("P")->set_active(true);
  EXPECT_EQ(scene().find_all_with_tag("coin").size(), 2u);
  scene().find("A")->set_tag("dead");
  EXPECT_EQ(scene().find_with_tag("dead"), scene().find("A"));
  EXPECT_EQ(scene().find_all_with_tag("coin").size(), 1u);
  scene().find("C")->destroy();
  EXPECT_EQ(scene().find_all_with_tag("coin").size(), 0u);
}

TEST_F(EngineTest, ClickActionsReachOperations) {
  start(R"({"objects": [{"name": "A", "components": [{"class": "Probe", "label": "a"}]}]})");
  frames(1);
  struct Case {
    const char* action;
    const char* error_part;  // empty: succeeds
  };
  const Case cases[] = {{"Probe.Tick", ""},
                        {"Probe.Add(5)", ""},
                        {"Probe.Add", "needs an argument"},
                        {"Probe.Tick(1)", "takes no argument"},
                        {"Probe.Add(x)", "not a whole number"},
                        {"Probe.Nothing", "no operation"},
                        {"Nobody.Tick", "no class"}};
  for (const auto& c : cases) {
    eng::ClickAction a;
    ASSERT_EQ(eng::ClickAction::parse(c.action, a), "") << c.action;
    const std::string err = engine->invoke(a, nullptr);
    if (*c.error_part)
      EXPECT_NE(err.find(c.error_part), std::string::npos) << c.action << ": " << err;
    else
      EXPECT_EQ(err, "") << c.action;
  }
  EXPECT_EQ(probe("A")->counter, 6);
}

TEST_F(EngineTest, SoundNotesAreKeptForTheDumpOnlyWhileOn) {
  start(R"({"objects": [{"name": "A", "components": [{"class": "Probe", "label": "a"}]}]})");
  engine->note_sound("jump");
  EXPECT_EQ(engine->take_sounds(), std::vector<std::string>{"jump"});
  // A window turns them off: nothing piles up, and what was noted goes.
  engine->note_sound("coin");
  engine->keep_sound_notes(false);
  EXPECT_FALSE(engine->keeps_sound_notes());
  engine->note_sound("jump");
  EXPECT_TRUE(engine->take_sounds().empty());
  engine->keep_sound_notes(true);
  engine->note_sound("stop:jump");
  EXPECT_EQ(engine->take_sounds(), std::vector<std::string>{"stop:jump"});
}

}  // namespace test

// Contacts between dynamic, transform-moved and never-moved colliders: which
// hook each pair gives, only when the contact begins, and nothing from
// colliders that are switched off, inactive or destroyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include <string>
#include <vector>

#include "tests/platform/physics/PhysicsRig.h"

namespace test {
namespace {

using Events = std::vector<std::string>;

struct PairCase {
  const char* name;
  Kind mover;
  bool mover_trigger;
  Kind target;
  bool target_trigger;
  float lane;         // the mover's height; the target sits at 0
  const char* event;  // "trigger", "collision" or "" for none
};
// Test names in ctest's listing show the case's name, not its bytes.
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

// The mover starts left of the target and runs right through it at 3 m/s
// (a fixed mover starts on the target); a kinematic target creeps left.
const PairCase pair_cases[] = {
    {"dynamic_solid_vs_fixed_solid", Kind::dynamic, false, Kind::fixed, false, 0, "collision"},
    {"dynamic_trigger_vs_fixed_solid", Kind::dynamic, true, Kind::fixed, false, 0, "trigger"},
    {"dynamic_solid_vs_kinematic_trigger", Kind::dynamic, false, Kind::kinematic, true, 0, "trigger"},
    {"dynamic_solid_vs_dynamic_solid", Kind::dynamic, false, Kind::dynamic, false, 0, "collision"},
    {"kinematic_solid_vs_fixed_solid", Kind::kinematic, false, Kind::fixed, false, 0, "collision"},
    {"kinematic_solid_vs_fixed_trigger", Kind::kinematic, false, Kind::fixed, true, 0, "trigger"},
    {"kinematic_trigger_vs_kinematic_solid", Kind::kinematic, true, Kind::kinematic, false, 0, "trigger"},
    {"kinematic_solid_vs_kinematic_solid", Kind::kinematic, false, Kind::kinematic, false, 0, "collision"},
    {"kinematic_solid_vs_dynamic_solid", Kind::kinematic, false, Kind::dynamic, false, 0, "collision"},
    {"fixed_solid_on_fixed_solid", Kind::fixed, false, Kind::fixed, false, 0, "collision"},
    {"fixed_trigger_on_dynamic_solid", Kind::fixed, true, Kind::dynamic, false, 0, "trigger"},
    {"kinematic_passing_above", Kind::kinematic, false, Kind::fixed, false, 1.2f, ""},
    {"dynamic_passing_above", Kind::dynamic, true, Kind::fixed, true, 1.2f, ""},
};

class PairTest : public ::testing::TestWithParam<PairCase> {};

}  // namespace

TEST_P(PairTest, GivesItsEventOnceToBothSides) {
  const PairCase& c = GetParam();
  PhysicsRig rig;
  const float start = c.mover == Kind::fixed ? 0.3f : -3.0f;
  eng::GameObject& a = rig.box("A", c.mover, c.mover_trigger, {start, c.lane});
  eng::GameObject& b = rig.box("B", c.target, c.target_trigger, {0, 0});
  rig.frames(1);  // wake
  if (c.mover == Kind::dynamic) a.get<eng::RigidBody>()->set_velocity({3, 0});
  for (int i = 0; i < 120; ++i) {
    if (c.mover == Kind::kinematic) a.translate({0.06f, 0});
    if (c.target == Kind::kinematic) b.translate({-0.005f, 0});
    rig.frames(1);
  }
  const std::string kind = c.event;
  EXPECT_EQ(PhysicsRig::events(a), kind.empty() ? Events{} : Events{kind + ":B"});
  EXPECT_EQ(PhysicsRig::events(b), kind.empty() ? Events{} : Events{kind + ":A"});
}

INSTANTIATE_TEST_SUITE_P(Pairs, PairTest, ::testing::ValuesIn(pair_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

namespace {

// What is done to one side before the kinematic mover runs through a fixed trigger.
struct MuteCase {
  const char* name;
  Kind mover;
  bool on_mover;
  void (*mute)(eng::GameObject&);
};
// Test names in ctest's listing show the case's name, not its bytes.
void PrintTo(const MuteCase& c, std::ostream* os) { *os << c.name; }

const MuteCase mute_cases[] = {
    {"mover_collider_off", Kind::kinematic, true,
     [](eng::GameObject& o) { o.get<eng::Collider>()->set_enabled(false); }},
    {"target_collider_off", Kind::kinematic, false,
     [](eng::GameObject& o) { o.get<eng::Collider>()->set_enabled(false); }},
    {"mover_inactive", Kind::kinematic, true, [](eng::GameObject& o) { o.set_active(false); }},
    {"target_inactive", Kind::kinematic, false, [](eng::GameObject& o) { o.set_active(false); }},
    {"target_parent_inactive", Kind::kinematic, false, [](eng::GameObject& o) { o.parent()->set_active(false); }},
    {"target_destroyed", Kind::kinematic, false, [](eng::GameObject& o) { o.destroy(); }},
    {"dynamic_mover_collider_off", Kind::dynamic, true,
     [](eng::GameObject& o) { o.get<eng::Collider>()->set_enabled(false); }},
    {"dynamic_mover_inactive", Kind::dynamic, true, [](eng::GameObject& o) { o.set_active(false); }},
    {"dynamic_mover_destroyed", Kind::dynamic, true, [](eng::GameObject& o) { o.destroy(); }},
};

class MuteTest : public ::testing::TestWithParam<MuteCase> {};

}  // namespace

TEST_P(MuteTest, GivesNothing) {
  const MuteCase& c = GetParam();
  PhysicsRig rig;
  eng::GameObject& holder = rig.scene().create_object("Holder", "Untagged", nullptr);
  eng::GameObject& a = rig.box("A", c.mover, false, {-1.5f, 0});
  eng::GameObject& b = rig.box("B", Kind::fixed, true, {0, 0}, &holder);
  Events journal;
  a.get<test::ContactRecorder>()->journal = &journal;
  b.get<test::ContactRecorder>()->journal = &journal;
  rig.frames(1);
  // The mover lands on the target in the step that follows the change.
  a.set_local_position({0, 0, 0});
  c.mute(c.on_mover ? a : b);
  rig.frames(30);
  EXPECT_EQ(journal, Events{});
}

INSTANTIATE_TEST_SUITE_P(Muted, MuteTest, ::testing::ValuesIn(mute_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(Contacts, SwitchingBackOnWhileOverlappingBeginsAgain) {
  PhysicsRig rig;
  eng::GameObject& a = rig.box("A", Kind::dynamic, false, {0, 0});
  eng::GameObject& b = rig.box("B", Kind::kinematic, true, {0, 0});
  rig.frames(2);
  EXPECT_EQ(PhysicsRig::events(a), Events{"trigger:B"});
  for (eng::GameObject* muted : {&a, &b}) {
    muted->get<eng::Collider>()->set_enabled(false);
    rig.frames(3);
    muted->get<eng::Collider>()->set_enabled(true);
    rig.frames(3);
  }
  EXPECT_EQ(PhysicsRig::events(a), (Events{"trigger:B", "trigger:B", "trigger:B"}));
  EXPECT_EQ(PhysicsRig::events(b), (Events{"trigger:A", "trigger:A", "trigger:A"}));
}

TEST(Contacts, AColliderTurnedIntoATriggerOrBackMeetsAsItIsNow) {
  // Either side's flag changes while both are in the world, away from each
  // other; each pass over the body begins the contact its flags make now.
  for (const char* changed : {"Body", "Mover"}) {
    SCOPED_TRACE(changed);
    PhysicsRig rig;
    eng::GameObject& body = rig.box("Body", Kind::dynamic, false, {0, 0});
    eng::GameObject& mover = rig.box("Mover", Kind::kinematic, false, {5, 0});
    eng::Collider& flag = *rig.scene().find(changed)->get<eng::Collider>();
    rig.frames(2);
    for (bool trigger : {true, false, true}) {
      flag.trigger = trigger;
      rig.frames(1);
      mover.set_position({0, 0, 0});
      rig.frames(2);
      body.set_position({0, 0, 0});  // a solid meeting pushed it
      mover.set_position({5, 0, 0});
      rig.frames(2);
    }
    EXPECT_EQ(PhysicsRig::events(body), (Events{"trigger:Mover", "collision:Mover", "trigger:Mover"}));
  }
}

TEST(Contacts, AHookThatDestroysTheOtherObjectStopsItsHooks) {
  PhysicsRig rig;
  eng::GameObject& rider = rig.box("Rider", Kind::kinematic, false, {0, 0});
  eng::GameObject& coin = rig.box("Coin", Kind::fixed, true, {0.2f, 0});
  Events journal;
  rider.get<test::ContactRecorder>()->destroy_other = true;
  rider.get<test::ContactRecorder>()->journal = &journal;
  coin.get<test::ContactRecorder>()->journal = &journal;
  rig.frames(3);
  EXPECT_EQ(journal, Events{"Rider>trigger:Coin"});
  EXPECT_EQ(rig.scene().find("Coin"), nullptr);
}

TEST(Contacts, ChildColliderIsAShapeOfItsParentsBodyAndHearsItsOwnContacts) {
  PhysicsRig rig;
  eng::GameObject& rider = rig.scene().create_object("Rider", "Player", nullptr);
  rider.set_local_position({0, 5, 0});
  rider.add<eng::RigidBody>();
  rider.add<test::ContactRecorder>();
  eng::GameObject& feet = rig.box("Feet", Kind::fixed, false, {0, -1}, &rider);
  eng::GameObject& ground = rig.scene().create_object("Ground", "Untagged", nullptr);
  ground.add<eng::BoxCollider>().size = {10, 1};
  ground.add<test::ContactRecorder>();
  rig.frames(150);
  EXPECT_EQ(eng::PhysicsWorld::of(rig.scene()).body_count(), 2u);
  // The feet (1 m below the rider, 1 m tall) stand on the ground's top at 0.5.
  EXPECT_NEAR(rider.position().y, 2.0f, 0.03f);
  EXPECT_EQ(PhysicsRig::events(feet), Events{"collision:Ground"});
  EXPECT_EQ(PhysicsRig::events(ground), Events{"collision:Feet"});
  EXPECT_EQ(PhysicsRig::events(rider), Events{});
}

namespace {

// A collider with a body of its own far from every dynamic body is left out of
// Box2D until one comes near; it must still meet the dynamic body in the very
// step their shapes first overlap, however it or the body got there.
struct FarCase {
  const char* name;
  eng::Vec2 start;     // where the collider with its own body starts (the dynamic body is at 0, 0)
  eng::Vec2 per_step;  // how far it is moved by its transform each step
  eng::Vec2 jump_to;   // where it is put in step `jump_at` (0: not moved there)
  int jump_at;
  int meets_at;  // the step whose contact it is
};
// Test names in ctest's listing show the case's name, not its bytes.
void PrintTo(const FarCase& c, std::ostream* os) { *os << c.name; }

const FarCase far_cases[] = {
    {"put_on_it_from_far_away", {-60, 0}, {0, 0}, {0.3f, 0}, 5, 5},
    {"fast_from_the_left", {-30, 0}, {1.5f, 0}, {0, 0}, 0, 20},
    {"fast_from_above", {0, 40.5f}, {0, -2.0f}, {0, 0}, 0, 20},
    {"slowly_close_by", {-1.305f, 0}, {0.01f, 0}, {0, 0}, 0, 29},
};

}  // namespace

class FarTest : public ::testing::TestWithParam<FarCase> {};

TEST_P(FarTest, MeetsTheDynamicBodyInTheStepTheyOverlap) {
  const FarCase& c = GetParam();
  for (bool trigger : {true, false}) {
    SCOPED_TRACE(trigger ? "trigger" : "solid");
    PhysicsRig rig;
    eng::GameObject& body = rig.box("Body", Kind::dynamic, false, {0, 0});
    eng::GameObject& mover = rig.box("Mover", Kind::kinematic, trigger, c.start);
    rig.frames(1);  // wake: step 0
    const std::string event = std::string(trigger ? "trigger" : "collision") + ":Mover";
    for (int step = 1; step <= c.meets_at; ++step) {
      if (step == c.jump_at)
        mover.set_position({c.jump_to.x, c.jump_to.y, 0});
      else
        mover.translate(c.per_step);
      rig.frames(1);
      ASSERT_EQ(PhysicsRig::events(body), step < c.meets_at ? Events{} : Events{event}) << "step " << step;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Far, FarTest, ::testing::ValuesIn(far_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(Contacts, AFastBodyMeetsAColliderInTheStepItReachesIt) {
  // 2 m a step, Box2D's most: the faces are 1.7 m apart when the fifth step
  // begins, which carries the body onto the wall.
  PhysicsRig rig;
  eng::GameObject& body = rig.box("Body", Kind::dynamic, false, {0, 0});
  rig.box("Wall", Kind::fixed, false, {10.7f, 0});
  rig.frames(1);
  body.get<eng::RigidBody>()->set_velocity({100, 0});
  for (int step = 1; step <= 5; ++step) {
    rig.frames(1);
    ASSERT_EQ(PhysicsRig::events(body), step < 5 ? Events{} : Events{"collision:Wall"}) << "step " << step;
  }
  EXPECT_LT(body.position().x, 9.75f);
}

TEST(Contacts, AFastFallingBodyLandsOnGroundThatWasFarAway) {
  PhysicsRig rig;
  eng::GameObject& rider = rig.box("Rider", Kind::dynamic, false, {0, 40});
  eng::GameObject& ground = rig.scene().create_object("Ground", "Untagged", nullptr);
  ground.add<eng::BoxCollider>().size = {10, 1};
  ground.add<test::ContactRecorder>();
  rig.frames(1);
  // 1.5 m a step: more than Box2D's margins, less than its largest step.
  rider.get<eng::RigidBody>()->set_velocity({0, -75});
  rig.frames(60);
  EXPECT_EQ(PhysicsRig::events(rider), Events{"collision:Ground"});
  // On the ground's top (0.5), not through it.
  EXPECT_NEAR(rider.position().y, 1.0f, 0.05f);
}

}  // namespace test

namespace test {
namespace {

// Two never-moved shapes a hair apart or overlapping: a box of 1 m at the
// origin, or a circle of 0.5 m there, and the same at `b_at`. Box2D gives a
// box a skin of b2_polygonRadius (0.01 m) around it; shapes touch when their
// skins do, and only then.
struct SkinCase {
  const char* name;
  bool a_circle, b_circle;
  eng::Vec2 b_at;
  bool touching;
};
// Test names in ctest's listing show the case's name, not its bytes.
void PrintTo(const SkinCase& c, std::ostream* os) { *os << c.name; }

const SkinCase skin_cases[] = {
    {"boxes_overlapping", false, false, {0.9f, 0.3f}, true},
    {"boxes_skins_deep", false, false, {1.012f, 0}, true},
    {"boxes_skins_barely", false, false, {1.017f, 0}, true},
    {"boxes_skins_barely_apart", false, false, {1.023f, 0}, false},
    {"boxes_apart", false, false, {1.03f, 0}, false},
    {"boxes_corners_near", false, false, {1.01f, 1.01f}, true},
    // Each side's gap under the skins' 0.02 m, the corners 0.025 m apart.
    {"boxes_corners_apart", false, false, {1.018f, 1.018f}, false},
    {"box_circle_skins", false, true, {1.003f, 0}, true},
    {"box_circle_barely", false, true, {1.008f, 0.2f}, true},
    {"box_circle_barely_apart", false, true, {1.013f, 0}, false},
    {"box_circle_at_the_corner", false, true, {0.9f, 0.9f}, false},
    {"circle_box_apart", true, false, {-1.02f, 0}, false},
    {"circles_overlapping", true, true, {0.99f, 0}, true},
    {"circles_barely_apart", true, true, {0.0f, 1.003f}, false},
};

class SkinTest : public ::testing::TestWithParam<SkinCase> {};

eng::GameObject& shape(PhysicsRig& rig, const std::string& name, bool circle, eng::Vec2 at) {
  if (!circle) return rig.box(name, Kind::fixed, false, at);
  eng::GameObject& o = rig.scene().create_object(name, "Untagged", nullptr);
  o.set_local_position({at.x, at.y, 0});
  o.add<eng::CircleCollider>().radius = 0.5f;
  o.add<ContactRecorder>();
  return o;
}

}  // namespace

TEST_P(SkinTest, NeverMovedShapesMeetWhenTheirSkinsTouch) {
  const SkinCase& c = GetParam();
  PhysicsRig rig;
  eng::GameObject& a = shape(rig, "A", c.a_circle, {0, 0});
  shape(rig, "B", c.b_circle, c.b_at);
  rig.frames(3);
  EXPECT_EQ(PhysicsRig::events(a), c.touching ? Events{"collision:B"} : Events{});
}

INSTANTIATE_TEST_SUITE_P(Skins, SkinTest, ::testing::ValuesIn(skin_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(Contacts, AMoverPassingARowMeetsEachInTurn) {
  // The mover passes the row's boxes one by one, to the last, then turns
  // back onto the one before it.
  PhysicsRig rig;
  eng::GameObject& mover = rig.box("Mover", Kind::kinematic, true, {-3, 0});
  for (int i = 0; i < 5; ++i)
    rig.box("Post" + std::to_string(i), Kind::fixed, false, {2.0f * static_cast<float>(i), 0});
  rig.frames(1);
  for (int i = 0; i < 110; ++i) {
    mover.translate({0.1f, 0});
    rig.frames(1);
  }
  for (int i = 0; i < 25; ++i) {
    mover.translate({-0.1f, 0});
    rig.frames(1);
  }
  EXPECT_EQ(PhysicsRig::events(mover), (Events{"trigger:Post0", "trigger:Post1", "trigger:Post2", "trigger:Post3",
                                               "trigger:Post4", "trigger:Post3"}));
}

// A pile of colliders at one spot, made in waves so that each step's new
// pairs fall between the known ones, some moving within it so that known
// pairs are found again: every two of them meet once.
TEST(Contacts, EveryTwoOfAPileAtOneSpotMeetOnce) {
  PhysicsRig rig;
  std::vector<eng::GameObject*> pile;
  for (int wave = 0; wave < 3; ++wave) {
    for (int i = 0; i < 12; ++i) {
      const Kind kind = i % 2 ? Kind::kinematic : Kind::fixed;
      pile.push_back(
          &rig.box("Box" + std::to_string(pile.size()), kind, i % 3 == 0, {0.01f * static_cast<float>(i), 0}));
    }
    rig.frames(2);
  }
  // The movers shift to and fro within the pile: their pairs are found again.
  for (int step = 0; step < 12; ++step) {
    for (std::size_t i = 1; i < pile.size(); i += 2) pile[i]->translate({step % 2 ? -0.4f : 0.4f, 0});
    rig.frames(1);
  }
  for (eng::GameObject* o : pile) {
    SCOPED_TRACE(o->name());
    std::vector<std::string> met;
    for (const std::string& e : PhysicsRig::events(*o)) met.push_back(e.substr(e.find(':') + 1));
    std::sort(met.begin(), met.end());
    std::vector<std::string> others;
    for (const eng::GameObject* x : pile)
      if (x != o) others.push_back(x->name());
    std::sort(others.begin(), others.end());
    EXPECT_EQ(met, others);
  }
}

}  // namespace test

namespace test {
namespace {

// Two transform-moved colliders that ride together with B deep inside A; B
// then steps out to `probe` (from A's centre) for a few steps and back. A is a
// 1 m box turned by `a_angle` degrees or a circle of 0.5 m; B a 0.2 m box or a
// circle of 0.1 m. Shapes 0.01 m apart or more by their skins do not touch.
struct RideAlongCase {
  const char* name;
  bool a_circle;
  float a_angle;
  bool b_circle;
  eng::Vec2 probe;
  bool probe_touching;  // B meets A once if it never left, else twice
};
void PrintTo(const RideAlongCase& c, std::ostream* os) { *os << c.name; }

const RideAlongCase ride_along_cases[] = {
    {"box_box_inside", false, 0, false, {0.45f, 0.45f}, true},
    {"box_box_just_out", false, 0, false, {0.63f, 0}, false},
    {"box_circle_edge_gap", false, 0, true, {0.62f, 0}, false},
    {"box_circle_edge_touch", false, 0, true, {0.6f, 0.3f}, true},
    // Inside the unturned box's square, outside the turned one's.
    {"turned_box_circle_corner", false, 45, true, {0.45f, 0.45f}, false},
    {"turned_box_circle_tip", false, 45, true, {0.75f, 0}, true},
    {"circle_circle_touch", true, 0, true, {0.55f, 0}, true},
    {"circle_circle_apart", true, 0, true, {0.0f, 0.62f}, false},
    {"circle_box_skins_apart", true, 0, false, {0.0f, 0.62f}, false},
    {"circle_box_skins_touch", true, 0, false, {0.0f, 0.6f}, true},
};

class RideAlongTest : public ::testing::TestWithParam<RideAlongCase> {};

eng::GameObject& rider_shape(PhysicsRig& rig, const std::string& name, bool circle, float size) {
  eng::GameObject& o = rig.scene().create_object(name, "Untagged", nullptr);
  if (circle)
    o.add<eng::CircleCollider>().radius = size * 0.5f;
  else
    o.add<eng::BoxCollider>().size = {size, size};
  o.get<eng::Collider>()->trigger = true;
  o.add<ContactRecorder>();
  return o;
}

}  // namespace

TEST_P(RideAlongTest, MeetsAgainOnlyAfterTheShapesParted) {
  const RideAlongCase& c = GetParam();
  PhysicsRig rig;
  eng::GameObject& a = rider_shape(rig, "A", c.a_circle, 1.0f);
  eng::GameObject& b = rider_shape(rig, "B", c.b_circle, 0.2f);
  a.set_local_rotation(c.a_angle);
  float x = 3.0f;
  const auto ride = [&](eng::Vec2 b_from_a, int steps) {
    for (int i = 0; i < steps; ++i) {
      x += 0.05f;
      a.set_local_position({x, 1.0f, 0});
      b.set_local_position({x + b_from_a.x, 1.0f + b_from_a.y, 0});
      rig.frames(1);
    }
  };
  ride({0.05f, 0.02f}, 10);
  ride(c.probe, 4);
  ride({-0.03f, 0.01f}, 4);
  const Events once{"trigger:B"}, twice{"trigger:B", "trigger:B"};
  EXPECT_EQ(PhysicsRig::events(a), c.probe_touching ? once : twice);
}

INSTANTIATE_TEST_SUITE_P(RideAlong, RideAlongTest, ::testing::ValuesIn(ride_along_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace test

namespace test {
namespace {

// A small trigger three objects deep under turned and shifted parents, and a
// probe: where the trigger's object stands (its position()), or where it
// would stand if no parent were turned.
struct NestedCase {
  const char* name;
  bool root_active;
  bool probe_where_it_stands;
  bool meets;
};
void PrintTo(const NestedCase& c, std::ostream* os) { *os << c.name; }

const NestedCase nested_cases[] = {
    {"where_it_stands", true, true, true},
    {"where_it_would_stand_unturned", true, false, false},
    {"root_inactive", false, true, false},
};

class NestedTest : public ::testing::TestWithParam<NestedCase> {};

}  // namespace

TEST_P(NestedTest, ATriggerUnderTurnedParentsStandsWhereItsObjectDoes) {
  const NestedCase& c = GetParam();
  PhysicsRig rig;
  eng::GameObject& root = rig.scene().create_object("Root", "Untagged", nullptr);
  root.set_local_position({2, 1, 0});
  root.set_local_rotation(30);
  eng::GameObject& mid = rig.scene().create_object("Mid", "Untagged", &root);
  mid.set_local_position({1, 0, 0});
  mid.set_local_rotation(60);
  eng::GameObject& leaf = rig.scene().create_object("Leaf", "Untagged", &mid);
  leaf.set_local_position({0.5f, 0.25f, 0});
  leaf.add<eng::BoxCollider>().size = {0.2f, 0.2f};
  leaf.get<eng::Collider>()->trigger = true;
  leaf.add<ContactRecorder>();
  const eng::Vec3 stands = leaf.position();
  const eng::Vec2 probe = c.probe_where_it_stands ? eng::Vec2{stands.x, stands.y} : eng::Vec2{3.5f, 1.25f};
  eng::GameObject& p = rig.box("Probe", Kind::kinematic, false, {0, 0});
  p.set_local_position({probe.x, probe.y, 0});
  p.get<eng::BoxCollider>()->size = {0.2f, 0.2f};
  root.set_active(c.root_active);
  rig.frames(3);
  EXPECT_EQ(PhysicsRig::events(leaf), c.meets ? Events{"trigger:Probe"} : Events{});
}

INSTANTIATE_TEST_SUITE_P(Nested, NestedTest, ::testing::ValuesIn(nested_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace test

// The dynamic body: freezes of x, y and rotation, the jump impulse in the
// body's own frame, the dump fields and repeatable results.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <vector>

#include "tests/platform/physics/PhysicsRig.h"

namespace test {
namespace {

eng::RigidBody& body_at(PhysicsRig& rig, const char* name, eng::Vec2 at) {
  eng::GameObject& o = rig.scene().create_object(name, "Untagged", nullptr);
  o.set_local_position({at.x, at.y, 0});
  o.add<eng::BoxCollider>();
  return o.add<eng::RigidBody>();
}

}  // namespace

TEST(RigidBody, FrozenXIsNotPushedAside) {
  PhysicsRig rig;
  eng::RigidBody& held = body_at(rig, "Held", {0, 0});
  held.gravity_scale = 0;
  held.constraints = eng::RigidBody::position_x | eng::RigidBody::rotation;
  eng::GameObject& pusher = rig.box("Pusher", Kind::dynamic, false, {-2, 0});
  rig.frames(1);
  pusher.get<eng::RigidBody>()->set_velocity({4, 0});
  rig.frames(60);
  EXPECT_EQ(held.object().position().x, 0.0f);
  EXPECT_EQ(held.velocity().x, 0.0f);
  EXPECT_LT(pusher.position().x, -0.95f);  // stopped at the held body
}

TEST(RigidBody, FrozenYHangsAndFallsOnceReleased) {
  PhysicsRig rig;
  eng::RigidBody& rider = body_at(rig, "Rider", {1, 10});
  rider.freeze_all();
  rig.frames(1);
  rider.set_velocity({2, 3});  // a frozen body ignores this
  rig.frames(50);
  EXPECT_EQ(rider.object().position().x, 1.0f);
  EXPECT_EQ(rider.object().position().y, 10.0f);

  rider.release_vertical();
  EXPECT_EQ(rider.constraints, eng::RigidBody::position_x | eng::RigidBody::rotation);
  rig.frames(50);  // one second: about g/2 downward
  EXPECT_NEAR(rider.object().position().y, 10.0f - 9.81f / 2, 0.15f);
  EXPECT_EQ(rider.object().position().x, 1.0f);
}

TEST(RigidBody, JumpRisesAboutThreePointTwoMetresInAboutPointEightSeconds) {
  PhysicsRig rig;
  eng::RigidBody& rider = body_at(rig, "Rider", {0, 0});
  rig.frames(1);
  rider.set_velocity({0, -4});  // falling: the jump starts from rest
  rider.set_velocity({0, 0});
  rider.add_relative_impulse({0, 7.9f});
  float peak = 0, peak_time = 0;
  for (int i = 1; i <= 100; ++i) {
    rig.frames(1);
    if (rider.object().position().y > peak) {
      peak = rider.object().position().y;
      peak_time = i * eng::Time::fixed_delta;
    }
  }
  EXPECT_NEAR(peak, 7.9f * 7.9f / (2 * 9.81f), 0.1f);
  EXPECT_NEAR(peak_time, 7.9f / 9.81f, 0.03f);
}

namespace {

struct ImpulseCase {
  const char* name;
  float mass;
  float rotation;  // degrees
  eng::Vec2 velocity;
};
// Test names in ctest's listing show the case's name, not its bytes.
void PrintTo(const ImpulseCase& c, std::ostream* os) { *os << c.name; }

const ImpulseCase impulse_cases[] = {
    {"mass_one", 1, 0, {0, 7.9f}},
    {"mass_two", 2, 0, {0, 3.95f}},
    {"turned_left", 1, 90, {-7.9f, 0}},
};

class ImpulseTest : public ::testing::TestWithParam<ImpulseCase> {};

}  // namespace

TEST_P(ImpulseTest, ActsInTheBodysOwnFrame) {
  const ImpulseCase& c = GetParam();
  PhysicsRig rig;
  eng::RigidBody& rb = body_at(rig, "Rider", {0, 0});
  rb.mass = c.mass;
  rb.object().set_local_rotation(c.rotation);
  rb.add_relative_impulse({0, 7.9f});  // before the body wakes: made at once
  EXPECT_NEAR(rb.velocity().x, c.velocity.x, 1e-4f);
  EXPECT_NEAR(rb.velocity().y, c.velocity.y, 1e-4f);
  rig.frames(2);  // the shapes join the body; its mass stays
  rb.gravity_scale = 0;
  rb.set_velocity({0, 0});
  rb.add_relative_impulse({0, 7.9f});
  EXPECT_NEAR(rb.velocity().x, c.velocity.x, 1e-4f);
  EXPECT_NEAR(rb.velocity().y, c.velocity.y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Impulses, ImpulseTest, ::testing::ValuesIn(impulse_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(RigidBody, DumpShowsVelocityConstraintsAndGravityScale) {
  PhysicsRig rig;
  eng::RigidBody& rb = body_at(rig, "Rider", {0, 0});
  rb.gravity_scale = 0.5f;
  rb.set_velocity({1.5f, -2});
  eng::json out;
  rb.describe(out);
  EXPECT_EQ(out.dump(), R"({"velocity":[1.5,-2.0],"constraints":4,"gravity_scale":0.5})");
}

namespace {

// Two runs of the same tumbling pile end in exactly the same state.
std::vector<float> pile_run() {
  PhysicsRig rig;
  eng::GameObject& ground = rig.scene().create_object("Ground", "Untagged", nullptr);
  ground.add<eng::BoxCollider>().size = {20, 1};
  std::vector<eng::RigidBody*> pile;
  for (int i = 0; i < 8; ++i) {
    eng::RigidBody& rb = body_at(rig, "Box", {0.3f * static_cast<float>(i % 3), 1.5f + 1.1f * static_cast<float>(i)});
    rb.constraints = eng::RigidBody::none;
    pile.push_back(&rb);
  }
  rig.frames(200);
  std::vector<float> state;
  for (eng::RigidBody* rb : pile) {
    state.push_back(rb->object().position().x);
    state.push_back(rb->object().position().y);
    state.push_back(rb->object().rotation());
  }
  return state;
}

}  // namespace

TEST(RigidBody, SameInputsGiveTheSameState) { EXPECT_EQ(pile_run(), pile_run()); }

}  // namespace test

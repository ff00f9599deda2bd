// One physics step of a street: 60 colliders moved by their transforms, a
// remover at the left edge, a ground and one dynamic rider. The scene's world
// (mirroring, freezes, non-dynamic pairs, contact dispatch) against a bare
// Box2D world holding the same bodies and moving them the same way. And a
// pile of copies made at one spot (as a script's spawns may make it): the
// step that finds its pairs, every two of them one, costs as many pairs.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>
#include <vector>

#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "tests/support/TempContent.h"

namespace {

constexpr int movers = 60;
constexpr float step_dt = 0.02f;
constexpr float speed = 5.0f;  // metres per second, leftward
constexpr float left_edge = -46.0f, right_edge = 45.0f;

// Movers start 1.5 apart, from -44 for mover 0 to 44.5 for mover 59, inside the two edges.
float start_x(int i) { return -44.0f + 1.5f * static_cast<float>(i); }
float lane_y(int i) { return 1.0f + static_cast<float>(i % 4); }
// One step covers 5 * 0.02 = 0.1 m. A mover that would pass the left edge jumps to the right one
// instead, so from -45.95 the next x, -46.05, becomes 45 and the street never runs empty.
float advance(float x) { return x - speed * step_dt < left_edge ? right_edge : x - speed * step_dt; }

void BM_SceneWorldStep(benchmark::State& state) {
  test::TempContent dir;
  dir.scene("Street", R"({"objects":[]})");
  eng::Engine engine(dir.config(), eng::platform_parts());
  engine.start("Street");
  eng::Scene& scene = *engine.scene();

  eng::GameObject& ground = scene.create_object("Ground", "Untagged", nullptr);
  ground.set_local_position({0, -1, 0});
  ground.add<eng::BoxCollider>().size = {100, 1};
  eng::GameObject& remover = scene.create_object("Remover", "enemy_des", nullptr);
  remover.set_local_position({-40, 2, 0});
  auto& gate = remover.add<eng::BoxCollider>();
  // Centred on y 2 and 20 high, the gate spans y -8 to 12, so movers in all four lanes (y 1 to 4)
  // cross it before they wrap.
  gate.size = {1, 20};
  gate.trigger = true;
  eng::GameObject& rider = scene.create_object("Rider", "Player", nullptr);
  rider.set_local_position({0, 0.1f, 0});
  rider.add<eng::RigidBody>();
  rider.add<eng::BoxCollider>();
  std::vector<eng::GameObject*> street;
  for (int i = 0; i < movers; ++i) {
    eng::GameObject& o = scene.create_object("Mover", "coin", nullptr);
    o.set_local_position({start_x(i), lane_y(i), 0});
    o.add<eng::BoxCollider>().trigger = i % 2 == 0;
    street.push_back(&o);
  }
  engine.frame(0);  // wakes everything

  eng::PhysicsWorld& world = eng::PhysicsWorld::of(scene);
  // Transforms move first so that the step works on the new positions, and contacts are dispatched
  // after the step. The engine's own frame stays out of the loop, so the rest of its work is not
  // timed.
  for (auto _ : state) {
    for (eng::GameObject* o : street) {
      eng::Vec3 p = o->local_position();
      p.x = advance(p.x);
      o->set_local_position(p);
    }
    world.step(step_dt);
    world.dispatch_contacts();
  }
}
BENCHMARK(BM_SceneWorldStep);

void BM_PileAtOneSpot(benchmark::State& state) {
  test::TempContent dir;
  dir.scene("Street", R"({"objects":[]})");
  eng::Engine engine(dir.config(), eng::platform_parts());
  engine.start("Street");
  eng::Scene& scene = *engine.scene();
  eng::PhysicsWorld& world = eng::PhysicsWorld::of(scene);
  const auto n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<eng::GameObject*> pile;
    for (int i = 0; i < n; ++i) {
      eng::GameObject& o = scene.create_object("Cone", "dead", nullptr);
      o.set_local_position({12, -2, 0});
      o.add<eng::BoxCollider>();
      pile.push_back(&o);
    }
    engine.frame(0);  // wakes them
    state.ResumeTiming();
    world.step(step_dt);
    world.dispatch_contacts();
    state.PauseTiming();
    for (eng::GameObject* o : pile) o->destroy();
    engine.frame(0);
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PileAtOneSpot)->RangeMultiplier(2)->Range(32, 256)->Complexity(benchmark::oNSquared);

// The world owns the returned body. SetAsBox takes half extents, hence the halved size, and
// CreateFixture copies the shape, so a local one is enough.
b2Body* bare_box(b2World& world, b2BodyType type, b2Vec2 at, b2Vec2 size, bool sensor) {
  b2BodyDef bd;
  bd.type = type;
  bd.position = at;
  bd.fixedRotation = true;
  b2Body* body = world.CreateBody(&bd);
  b2PolygonShape box;
  box.SetAsBox(size.x / 2, size.y / 2);
  b2FixtureDef fd;
  fd.shape = &box;
  fd.density = 1;
  fd.isSensor = sensor;
  body->CreateFixture(&fd);
  return body;
}

void BM_BareBox2DStep(benchmark::State& state) {
  b2World world(b2Vec2(0, -9.81f));
  world.SetAllowSleeping(false);  // as the scene's world
  bare_box(world, b2_kinematicBody, {0, -1}, {100, 1}, false);
  bare_box(world, b2_kinematicBody, {-40, 2}, {1, 20}, true);
  // The rider's underside starts at 0.1 - 0.5 = -0.4 and the ground's top is at -1 + 0.5 = -0.5,
  // so it drops 0.1 m and then rests on the ground.
  bare_box(world, b2_dynamicBody, {0, 0.1f}, {1, 1}, false);
  std::vector<b2Body*> street;
  for (int i = 0; i < movers; ++i)
    street.push_back(bare_box(world, b2_kinematicBody, {start_x(i), lane_y(i)}, {1, 1}, i % 2 == 0));
  world.Step(step_dt, 8, 3);

  for (auto _ : state) {
    // SetTransform places the body directly and gives it no velocity; y is passed back unchanged,
    // so each mover keeps its lane.
    for (b2Body* b : street) b->SetTransform(b2Vec2(advance(b->GetPosition().x), b->GetPosition().y), 0);
    world.Step(step_dt, 8, 3);
  }
}
BENCHMARK(BM_BareBox2DStep);

}  // namespace

/*
 * Runs the engine inside this process and sets the time of its physics, settings store and scene
 * loading beside that of a smaller piece of work doing the same job. Physics is measured twice
 * over: clocked inside a played ride, and as bare ticks against a copy of the same Box2D world.
 * Store writes are compared with a locked map, scene loads with reading and parsing their JSON.
 * Measurements work in a temporary data folder that outlives the engine or store using it, which
 * is why those sit in inner blocks.
 */
#include "bench/suite/InProcessBench.h"

#include <box2d/box2d.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unordered_map>

#include "app/Autoplay.h"
#include "app/GameClasses.h"
#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/services/sim/SimulatedServices.h"
#include "platform/store/SettingsStore.h"
#include "tests/support/Harness.h"

namespace benchlog {
namespace fs = std::filesystem;
namespace {

using Clock = std::chrono::steady_clock;

double us_since(Clock::time_point t0) { return std::chrono::duration<double, std::micro>(Clock::now() - t0).count(); }

// Only names the folder, after clearing what an earlier process with the same id may have left; it
// does not create it.
fs::path temp_folder(const char* stem) {
  const fs::path p = fs::temp_directory_path() / (std::string(stem) + std::to_string(::getpid()));
  fs::remove_all(p);
  return p;
}

eng::EngineConfig config_for(const fs::path& data) {
  eng::EngineConfig c;
  c.content_dir = KC_SOURCE_CONTENT_DIR;
  c.data_dir = data;
  // A fixed seed, so that repeated rides can match: ride_physics rejects two rides whose step or
  // frame counts differ.
  c.seed = 1;
  return c;
}

const eng::GameObject* root_of(const eng::GameObject* o) {
  while (o->parent()) o = o->parent();
  return o;
}

// Looks at the object itself and then at everything below it, stopping at the first body found.
bool holds_body(const eng::GameObject& o) {
  if (o.get<eng::RigidBody>()) return true;
  for (const eng::GameObject* c : o.children())
    if (holds_body(*c)) return true;
  return false;
}

b2Body* copy_body(b2World& into, const b2Body& b) {
  b2BodyDef d;
  d.type = b.GetType();
  d.position = b.GetPosition();
  d.angle = b.GetAngle();
  d.linearVelocity = b.GetLinearVelocity();
  d.angularVelocity = b.GetAngularVelocity();
  d.fixedRotation = b.IsFixedRotation();
  d.bullet = b.IsBullet();
  d.gravityScale = b.GetGravityScale();
  d.awake = b.IsAwake();
  d.enabled = b.IsEnabled();
  d.allowSleep = b.IsSleepingAllowed();
  b2Body* copy = into.CreateBody(&d);
  for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
    b2FixtureDef fd;
    // CreateFixture clones the shape, so the copy does not depend on the game's fixture
    // afterwards.
    fd.shape = f->GetShape();
    fd.density = f->GetDensity();
    fd.friction = f->GetFriction();
    fd.restitution = f->GetRestitution();
    fd.isSensor = f->IsSensor();
    fd.filter = f->GetFilterData();
    copy->CreateFixture(&fd);
  }
  // Must follow the fixtures: adding one with a density recomputes the body's mass and would
  // overwrite these values. Only dynamic bodies accept mass data.
  if (b.GetType() == b2_dynamicBody) {
    b2MassData m;
    b.GetMassData(&m);
    copy->SetMassData(&m);
  }
  return copy;
}

// The road's back-and-forth: 8 m/s to the left for two seconds, then back.
float shift_at(int tick) { return (tick / 100) % 2 == 0 ? -0.16f : 0.16f; }

}  // namespace

namespace {

// One autoplay ride of scene "1" for `seconds` of game time with one part of
// every physics step timed.
struct ClockedRide {
  // Steps and ns are read from the step clock, while ride_s is the wall time of the whole frame
  // loop, bot included.
  double frames = 0, steps = 0, ns = 0, ride_s = 0;
  std::string error;
};

ClockedRide clocked_ride(double seconds, eng::PhysicsWorld::StepClock::Part part) {
  ClockedRide out;
  const fs::path data = temp_folder("kc-bench-ride-physics-");
  {
    eng::Engine engine(config_for(data), eng::platform_parts());
    register_game_classes(engine.registry());
    eng::set_services(engine, eng::make_simulated_services(engine));
    if (std::string err = engine.start("1"); !err.empty()) {
      out.error = err;
      return out;
    }
    Autoplay bot;
    eng::PhysicsWorld::StepClock clock;
    clock.part = part;
    std::uint64_t clocked = 0;  // the scene serial whose world has the clock
    // Sixty frames make a second of game time, so 2.5 seconds are 150 frames. The ride ends sooner
    // if the game asks to quit.
    const long frames = std::lround(seconds * 60);
    const auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < frames && !engine.quit_requested(); ++i) {
      // A scene started again has a world of its own (the old one went with its scene).
      if (engine.scene() && engine.scene_serial() != clocked) {
        // Remembering the serial attaches the clock once per scene, and the same clock goes to
        // each new world, so its totals run on across restarts.
        clocked = engine.scene_serial();
        eng::PhysicsWorld::of(*engine.scene()).clock_steps(&clock);
      }
      bot.before_frame(engine);
      test::step_frames(engine);
      out.frames += 1;
    }
    out.ride_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The clock is declared after the engine and so destroyed before it; the world must let go of
    // the pointer while it is still valid.
    if (engine.scene()) eng::PhysicsWorld::of(*engine.scene()).clock_steps(nullptr);
    out.steps = static_cast<double>(clock.steps);
    out.ns = static_cast<double>(clock.ns);
  }
  fs::remove_all(data);
  return out;
}

}  // namespace

RidePhysicsFigures ride_physics(double seconds) {
  RidePhysicsFigures out;
  using Part = eng::PhysicsWorld::StepClock::Part;
  // The ride is played twice because a clock times one part at a time. Both runs use the same seed
  // and bot, and the per-step figures are filled in only if their steps and frames agree.
  const ClockedRide game = clocked_ride(seconds, Part::game);
  const ClockedRide box2d = clocked_ride(seconds, Part::box2d);
  out.frames = game.frames;
  out.steps = game.steps;
  out.seconds = out.frames / 60;
  out.ride_s = game.ride_s;
  out.box2d_ride_s = box2d.ride_s;
  if (!game.error.empty() || !box2d.error.empty())
    out.error = !game.error.empty() ? game.error : box2d.error;
  else if (game.steps == 0)
    out.error = "no physics step in the ride";
  else if (game.steps != box2d.steps || game.frames != box2d.frames)
    out.error =
        "the two rides differ: " + std::to_string(game.steps) + " and " + std::to_string(box2d.steps) + " steps";
  else {
    // From a total in nanoseconds to microseconds a step: 3,000,000 ns over 1,500 steps is 2.
    out.world_us = game.ns / 1e3 / game.steps;
    out.box2d_us = box2d.ns / 1e3 / box2d.steps;
  }
  return out;
}

PhysicsFigures physics_tick() {
  PhysicsFigures out;
  const fs::path data = temp_folder("kc-bench-physics-");
  {
    eng::Engine engine(config_for(data), eng::platform_parts());
    register_game_classes(engine.registry());
    eng::set_services(engine, eng::make_simulated_services(engine));
    if (std::string err = engine.start("1"); !err.empty()) {
      out.error = err;
      return out;
    }
    Autoplay bot;
    // Plays up to 20 seconds first, so the world measured is one from the middle of a ride and not
    // a freshly loaded scene.
    for (int i = 0; i < 20 * 60 && !engine.quit_requested(); ++i) {
      bot.before_frame(engine);
      test::step_frames(engine);
    }
    eng::Scene& scene = *engine.scene();
    eng::PhysicsWorld& pw = eng::PhysicsWorld::of(scene);

    // The game's own Box2D world, through any collider in it, and the roots
    // the ticks below move: objects whose colliders have a body of their own.
    b2World* world = nullptr;
    std::set<const eng::GameObject*> roots;
    std::set<const b2Body*> moved_bodies;
    // Collects the roots to move and the bodies that move with them. Both sets are rebuilt from
    // nothing, as objects can be destroyed or switched off between scans.
    const auto scan = [&] {
      roots.clear();
      moved_bodies.clear();
      for (const auto& o : scene.objects()) {
        if (o->destroyed() || !o->active_in_hierarchy()) continue;
        for (const auto& c : o->components()) {
          const auto* col = dynamic_cast<const eng::Collider*>(c.get());
          if (!col || !col->box2d_fixture()) continue;
          world = col->box2d_fixture()->GetBody()->GetWorld();
          const eng::GameObject* root = root_of(o.get());
          // A root with a rigid body anywhere below it is left out: translating it would carry
          // that body along instead of moving the road beneath it.
          if (col->box2d_own_body() && !holds_body(*root)) {
            roots.insert(root);
            moved_bodies.insert(col->box2d_own_body());
          }
        }
      }
    };
    scan();
    if (!world) {
      out.error = "no collider in the ride";
      return out;
    }
    // The timed ticks move the road back and forth under the rider, so the
    // game's contact hooks run: the rider picks up what it meets and those
    // objects' bodies are switched off. A thousand ticks run untimed first,
    // the same moves, so the copy below starts from the state the timed ticks
    // keep; every round of `period` ticks ends where it began.
    constexpr int period = 200, rounds = 100, warm = 1000;
    // 1000 ticks are 5 whole periods. Each period moves 100 ticks of -0.16 and 100 of 0.16, 16
    // units out and back, so the timed rounds start with no leftover shift.
    static_assert(warm % period == 0);
    for (int t = 0; t < warm; ++t) {
      const float dx = shift_at(t);
      for (const eng::GameObject* r : roots) const_cast<eng::GameObject*>(r)->translate({dx, 0});
      pw.step(0.02f);
      pw.dispatch_contacts();
    }
    // The warm-up may have switched objects off, so the movers are chosen again before the copy is
    // made.
    scan();
    // Takes over gravity and the solver switches, so that both worlds do the same kind of work in
    // a step.
    b2World bare(world->GetGravity());
    bare.SetAllowSleeping(world->GetAllowSleeping());
    bare.SetContinuousPhysics(world->GetContinuousPhysics());
    bare.SetSubStepping(world->GetSubStepping());
    bare.SetWarmStarting(world->GetWarmStarting());
    std::vector<b2Body*> bare_moved;
    for (const b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
      b2Body* copy = copy_body(bare, *b);
      ++out.bodies;
      for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++out.fixtures;
      if (b->GetType() == b2_dynamicBody) ++out.dynamic;
      if (b->IsEnabled()) ++out.enabled;
      // Remembers the copy of each body the game side moves, so that both sides shift matching
      // bodies.
      if (moved_bodies.count(b)) bare_moved.push_back(copy);
    }
    out.moved = static_cast<int>(bare_moved.size());
    // Put in a vector before timing starts, so the timed loop does not walk a set.
    std::vector<eng::GameObject*> movers;
    for (const eng::GameObject* r : roots) movers.push_back(const_cast<eng::GameObject*>(r));

    // The scene's tick as the frame loop runs it: mirror, step, dispatch.
    // The two sides take turns every round, so that a machine whose speed
    // drifts while the bench runs weighs on both alike.
    double game_total = 0, bare_total = 0;
    for (int round = 0; round < rounds; ++round) {
      auto t0 = Clock::now();
      for (int t = 0; t < period; ++t) {
        const float dx = shift_at(t);
        for (eng::GameObject* m : movers) m->translate({dx, 0});
        pw.step(0.02f);
        pw.dispatch_contacts();
      }
      game_total += us_since(t0);
      t0 = Clock::now();
      // Counts from 0 again, so the copy gets exactly the shifts the game's world has just had.
      for (int t = 0; t < period; ++t) {
        const float dx = shift_at(t);
        // A switched-off body takes no part in a step: the copy moves only
        // those it holds, as the game's world does.
        for (b2Body* b : bare_moved)
          if (b->IsEnabled()) b->SetTransform(b->GetPosition() + b2Vec2(dx, 0), b->GetAngle());
        bare.Step(0.02f, 8, 3);
      }
      bare_total += us_since(t0);
    }
    // 200 ticks by 100 rounds make 20,000, the divisor for both averages.
    out.ticks = period * rounds;
    out.period = period;
    out.game_us = game_total / out.ticks;
    out.bare_us = bare_total / out.ticks;
    // Both worlds must end as they began: the same bodies enabled, the same shapes touching.
    const auto tally = [](const b2World& w, int& enabled, int& touching) {
      enabled = touching = 0;
      for (const b2Body* b = w.GetBodyList(); b; b = b->GetNext()) enabled += b->IsEnabled() ? 1 : 0;
      for (const b2Contact* c = w.GetContactList(); c; c = c->GetNext()) touching += c->IsTouching() ? 1 : 0;
    };
    tally(*world, out.game_enabled_end, out.game_touching_end);
    tally(bare, out.bare_enabled_end, out.bare_touching_end);
  }
  fs::remove_all(data);
  return out;
}

StoreFigures store_write() {
  StoreFigures out;
  const fs::path data = temp_folder("kc-bench-store-");
  constexpr int writes = 4'000'000;
  {
    eng::Log log;
    eng::SettingsStore store(data, log);
    // The keys exist before the clock starts, so the timed writes replace a value and never add a
    // key.
    for (const char* k : {"stored_coins", "sound", "chance", "arrived", "HighestDistance", "HelpCounter"})
      store.write(k, 1);
    auto t0 = Clock::now();
    for (int i = 0; i < writes; ++i) store.write("arrived", i);
    // Microseconds to nanoseconds a write: 200,000 us over the 4,000,000 writes would be 50 ns.
    out.write_ns = us_since(t0) * 1000 / writes;
  }
  {
    // The least a write of a keyed value shared with another thread costs.
    std::mutex m;
    // The transparent comparator lets the lookup below use a string_view without building a string
    // each time.
    std::map<std::string, std::int32_t, std::less<>> values;
    for (const char* k : {"stored_coins", "sound", "chance", "arrived", "HighestDistance", "HelpCounter"})
      values[k] = 1;
    std::uint64_t generation = 0;
    auto t0 = Clock::now();
    for (int i = 0; i < writes; ++i) {
      std::lock_guard lock(m);
      auto it = values.find(std::string_view("arrived"));
      // True on each pass here: the value starts at 1, the first i is 0, and i then grows by one.
      if (it->second != i) {
        it->second = i;
        ++generation;
      }
    }
    out.floor_ns = us_since(t0) * 1000 / writes;
    // Tells the compiler that the counter is used and memory may be read, so it can't drop the
    // loop's work as unneeded.
    asm volatile("" : : "r"(generation) : "memory");
  }
  fs::remove_all(data);
  return out;
}

int store_syscalls_child() {
  const fs::path data = temp_folder("kc-bench-store-sys-");
  long switches = 0, writes = 0;
  {
    eng::Log log;
    eng::SettingsStore store(data, log);
    for (const char* k : {"stored_coins", "sound", "chance", "arrived", "HighestDistance", "HelpCounter"})
      store.write(k, 1);
    // Flushed ahead of the begin marker, and again after the end marker, so the system calls of
    // these flushes stay out of the marked stretch.
    store.flush();
    rusage a{}, b{};
    getrusage(RUSAGE_THREAD, &a);
    // A write to descriptor -1 fails and outputs nothing, but it shows up in a system call trace:
    // the two texts mark where the measured stretch begins and ends.
    syscall(SYS_write, -1, "kc-bench-begin", 14);
    const auto end = Clock::now() + std::chrono::seconds(1);
    // The clock is read once per 4096 writes to keep its cost small, so the run may last slightly
    // over a second and the count is a multiple of 4096.
    while (Clock::now() < end)
      for (int i = 0; i < 4096; ++i, ++writes) store.write("arrived", static_cast<std::int32_t>(writes));
    syscall(SYS_write, -1, "kc-bench-end", 12);
    getrusage(RUSAGE_THREAD, &b);
    // Voluntary and involuntary context switches of this thread alone, as the difference between
    // the two readings.
    switches = (b.ru_nvcsw - a.ru_nvcsw) + (b.ru_nivcsw - a.ru_nivcsw);
    store.flush();
  }
  fs::remove_all(data);
  std::printf("writes %ld\nswitches %ld\n", writes, switches);
  return 0;
}

std::vector<SceneLoad> scene_loads() {
  std::vector<SceneLoad> out;
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(fs::path(KC_SOURCE_CONTENT_DIR) / "scenes"))
    if (f.path().extension() == ".json") names.push_back(f.path().stem().string());
  // Directory order is unspecified; sorting gives the scenes the same order in each run.
  std::sort(names.begin(), names.end());
  const fs::path data = temp_folder("kc-bench-scenes-");
  for (const std::string& name : names) {
    SceneLoad s;
    s.name = name;
    std::vector<double> loads, parses;
    for (int rep = 0; rep < 5; ++rep) {
      {
        // A new engine for each repetition, set up before the clock starts, so only start() is
        // timed and nothing loaded by an earlier engine object is reused.
        eng::Engine engine(config_for(data), eng::platform_parts());
        register_game_classes(engine.registry());
        eng::set_services(engine, eng::make_simulated_services(engine));
        const auto t0 = Clock::now();
        const std::string err = engine.start(name);
        loads.push_back(us_since(t0) / 1000);
        if (!err.empty()) s.error = err;
      }
      const auto t0 = Clock::now();
      std::ifstream in(fs::path(KC_SOURCE_CONTENT_DIR) / "scenes" / (name + ".json"));
      std::stringstream text;
      text << in.rdbuf();
      // With exceptions turned off, bad JSON comes back as a discarded value, which is then
      // reported as the scene's error.
      const auto j = nlohmann::json::parse(text.str(), nullptr, false);
      parses.push_back(us_since(t0) / 1000);
      if (j.is_discarded()) s.error = "not JSON";
    }
    std::sort(loads.begin(), loads.end());
    std::sort(parses.begin(), parses.end());
    // The median of five: index 5 / 2 = 2, so loads of 3, 4, 5, 9 and 30 ms give 5 and one slow
    // run does not shift the result.
    s.load_ms = loads[loads.size() / 2];
    s.parse_ms = parses[parses.size() / 2];
    out.push_back(s);
  }
  fs::remove_all(data);
  return out;
}

}  // namespace benchlog

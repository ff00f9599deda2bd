#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace eng {
namespace {

constexpr float deg_to_rad = b2_pi / 180.0f;
constexpr int velocity_iterations = 8;
constexpr int position_iterations = 3;
constexpr std::uint16_t all_categories = 0xFFFF;
constexpr float gravity = 9.81f;
constexpr float still_lookahead = 40.0f / b2_aabbMultiplier;
// How close a collider with a body of its own must come to a dynamic body's
// shape before Box2D's broad-phase holds it, beyond the dynamic bodies'
// travel in the step. Such a collider stands still during Box2D's step (it is
// placed before it); a dynamic body moves by its velocity, at most
// b2_maxTranslation, plus position corrections of at most
// b2_maxLinearCorrection an iteration (counted twice: for two contacts at
// once), and Box2D pairs boxes b2_aabbExtension wider than the shapes.
constexpr float reach_slack = 2.0f * position_iterations * b2_maxLinearCorrection + 2.0f * b2_aabbExtension;

b2Body* body_of(const RigidBody& rb) { return rb.box2d_body(); }
b2Fixture* fixture_of(const Collider& c) { return c.box2d_fixture(); }
Collider* collider_of(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

// Takes part in contacts now: switched on, on an object that is active and not destroyed.
bool usable(const Collider& c) { return c.enabled && c.object().active_in_hierarchy(); }

// The box of a fixture's shape at transform `xf`: what Box2D gives its proxy
// when it places the body there.
b2AABB box_at(const b2Fixture& f, const b2Transform& xf) {
  b2AABB box;
  f.GetShape()->ComputeAABB(&box, xf, 0);
  return box;
}

// A float's bits (std::bit_cast is not in every standard library the game builds with).
std::uint32_t bits_of(float f) {
  std::uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

bool overlap(const b2AABB& a, const b2AABB& b, float margin) {
  return a.lowerBound.x - margin <= b.upperBound.x && b.lowerBound.x - margin <= a.upperBound.x &&
         a.lowerBound.y - margin <= b.upperBound.y && b.lowerBound.y - margin <= a.upperBound.y;
}

// How deep inside each other two shapes must be for `surely_overlap` to
// answer without Box2D's distance test: far beyond that test's rounding.
constexpr float sure_depth = 1.0e-3f;

// A point inside the shape's core (the shape without its rounding radius), in world space.
b2Vec2 core_point(const b2Shape& s, const b2Transform& xf) {
  if (s.GetType() == b2Shape::e_circle) return b2Mul(xf, static_cast<const b2CircleShape&>(s).m_p);
  return b2Mul(xf, static_cast<const b2PolygonShape&>(s).m_centroid);
}

// Whether the world point `p`, a point of another shape's core whose radius
// is `slack`, surely lies within reach of the shape `s` at `xf`: inside its
// polygon, or nearer a circle's centre than the two radii together. The two
// cores then surely come closer than their radii, and Box2D's overlap test
// finds the shapes touching.
bool surely_reaches(const b2Shape& s, const b2Transform& xf, b2Vec2 p, float slack) {
  if (s.GetType() == b2Shape::e_circle) {
    const auto& c = static_cast<const b2CircleShape&>(s);
    const float reach = c.m_radius + slack - sure_depth;
    return reach > 0.0f && b2DistanceSquared(b2Mul(xf, c.m_p), p) < reach * reach;
  }
  if (s.GetType() != b2Shape::e_polygon) return false;
  const auto& poly = static_cast<const b2PolygonShape&>(s);
  const b2Vec2 local = b2MulT(xf, p);
  for (int i = 0; i < poly.m_count; ++i)
    if (b2Dot(poly.m_normals[i], local - poly.m_vertices[i]) > -sure_depth) return false;
  return true;
}

// A cheap sufficient test for b2TestOverlap of the two shapes: a point of one
// core lies deep inside the other shape's core (or circle). False means only
// "not sure": Box2D's test then decides.
bool surely_overlap(const b2Shape& a, const b2Transform& xa, const b2Shape& b, const b2Transform& xb) {
  return surely_reaches(a, xa, core_point(b, xb), b.m_radius) || surely_reaches(b, xb, core_point(a, xa), a.m_radius);
}

// The nearest RigidBody on the collider's object or one of its parents.
RigidBody* host_for(const Collider& c) {
  for (const GameObject* o = &c.object(); o; o = o->parent())
    if (auto* rb = o->get<RigidBody>()) return rb;
  return nullptr;
}

}  // namespace

struct PhysicsWorld::Impl : b2ContactListener {
  // Two colliders in contact; `a` has the lower arrival number.
  struct Pair {
    std::uint64_t key;
    Collider* a;
    Collider* b;
  };
  struct Contact {
    Collider* a;
    Collider* b;
    bool trigger;
  };
  // Two non-dynamic colliders whose broad-phase boxes overlap, and whether their shapes touch.
  struct Candidate {
    Pair pair;
    bool touching;
    bool tested;
  };

  Impl() : world(b2Vec2(0.0f, -gravity)) {
    world.SetContactListener(this);
    // A frozen rider or a collider moved only by its transform must still meet others.
    world.SetAllowSleeping(false);
    // Room for a busy scene up front: steps and objects switched on and off
    // then never grow these lists mid-ride.
    bodies.reserve(256);
    colliders.reserve(512);
    candidates.reserve(256);
    fresh.reserve(256);
    begun.reserve(64);
    dispatching.reserve(64);
    reach.reserve(16);
    grow_broad_phases(128, 24);
  }

  // Box2D's broad-phases keep their tree nodes, moved boxes and found pairs in
  // buffers that start small and double when full, so a scene that grows
  // would allocate in the middle of a ride. `n` boxes made once grow the tree
  // and the moved list; `paired` boxes, all overlapping, paired once grow the
  // pair list (pairing all `n` would cost n * n at every scene load). They are
  // destroyed last made first: a tree then hands out its node numbers again in
  // the order a fresh one does, so the world's pairs, and every contact, come
  // out as without this.
  void grow_broad_phases(int n, int paired) {
    struct Ignore {
      void AddPair(void*, void*) {}
    } ignore;
    std::vector<int> ids;
    ids.reserve(static_cast<std::size_t>(n));
    b2AABB box;
    box.lowerBound.Set(-1.0e5f, -1.0e5f);
    box.upperBound.Set(-1.0e5f + 1.0f, -1.0e5f + 1.0f);
    for (const auto& [count, pair] : {std::pair{n, false}, std::pair{paired, true}}) {
      ids.clear();
      for (int i = 0; i < count; ++i) ids.push_back(still.CreateProxy(box, nullptr));
      if (pair) still.UpdatePairs(&ignore);
      for (auto it = ids.rbegin(); it != ids.rend(); ++it) still.DestroyProxy(*it);
      // Destroyed boxes leave empty places in the moved list; this empties it.
      still.UpdatePairs(&ignore);
    }

    // The world's: shapes on one static body (shapes of one body never pair),
    // paired by a step of no time, which moves and touches nothing. The body
    // destroys its shapes newest first.
    b2BodyDef bd;
    bd.position.Set(-1.0e5f, -1.0e5f);
    b2PolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f);
    for (const auto& [count, pair] : {std::pair{n, false}, std::pair{paired, true}}) {
      b2Body* body = world.CreateBody(&bd);
      for (int i = 0; i < count; ++i) body->CreateFixture(&shape, 0.0f);
      if (pair) world.Step(0.0f, velocity_iterations, position_iterations);
      world.DestroyBody(body);
      world.Step(0.0f, velocity_iterations, position_iterations);  // empties the moved list
    }
  }

  ~Impl() override {
    // Components that outlive the world (moved to another scene) must not keep its handles.
    for (RigidBody* rb : bodies) {
      rb->body = nullptr;
      rb->in_world = false;
    }
    for (Collider* c : colliders) {
      c->fixture = nullptr;
      c->own_body = nullptr;
      c->host = nullptr;
      c->physics_id = 0;
      c->proxy = -1;
    }
  }

  static Pair make_pair(Collider* x, Collider* y) {
    if (y->physics_id < x->physics_id) std::swap(x, y);
    return {(std::uint64_t{x->physics_id} << 32) | y->physics_id, x, y};
  }

  // Box2D reports a touch that began during the step; it is acted on in dispatch.
  void BeginContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider* a = collider_of(fa);
    Collider* b = collider_of(fb);
    if (!a || !b || &a->object() == &b->object()) return;
    const Pair p = make_pair(a, b);
    begun.push_back({p.a, p.b, fa->IsSensor() || fb->IsSensor()});
  }

  // The still broad-phase found two non-dynamic colliders whose boxes began to overlap.
  void AddPair(void* user_a, void* user_b) {
    auto* a = static_cast<Collider*>(user_a);
    auto* b = static_cast<Collider*>(user_b);
    if (&a->object() == &b->object()) return;
    const Pair p = make_pair(a, b);
    fresh.push_back({p, false, false});
  }

  void make_body(RigidBody& rb) {
    GameObject& o = rb.object();
    const Vec3 p = o.position();
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position.Set(p.x, p.y);
    bd.angle = o.rotation() * deg_to_rad;
    bd.fixedRotation = (rb.constraints & RigidBody::rotation) != 0;
    bd.gravityScale = rb.gravity_scale;
    bd.userData.pointer = reinterpret_cast<std::uintptr_t>(&rb);
    b2Body* body = world.CreateBody(&bd);
    rb.body = body;
    rb.written_position = p;
    rb.written_rotation = o.rotation();
    apply_mass(rb);
    if (rb.has_pending_velocity) body->SetLinearVelocity(b2Vec2(rb.pending_velocity.x, rb.pending_velocity.y));
    if (rb.pending_impulse.x != 0.0f || rb.pending_impulse.y != 0.0f)
      body->ApplyLinearImpulseToCenter(body->GetWorldVector(b2Vec2(rb.pending_impulse.x, rb.pending_impulse.y)), true);
    rb.has_pending_velocity = false;
    rb.pending_velocity = {};
    rb.pending_impulse = {};
  }

  // The body's mass is `mass`, spread as its shapes are (no shapes: a point mass).
  static void apply_mass(RigidBody& rb) {
    b2Body* body = body_of(rb);
    body->ResetMassData();
    b2MassData md;
    body->GetMassData(&md);
    const float mass = rb.mass > 0.0f ? rb.mass : 1.0f;
    if (md.mass > 0.0f) md.I *= mass / md.mass;
    md.mass = mass;
    body->SetMassData(&md);
    rb.applied_mass = rb.mass;
    rb.mass_dirty = false;
  }

  // Makes the collider's shape: on its nearest body, or on a kinematic body of its own.
  void attach(Collider& c) {
    GameObject& o = c.object();
    RigidBody* rb = host_for(c);
    if (rb && !rb->in_world) add_body(*rb);

    Vec2 center = c.offset;
    float angle = 0;
    if (rb) {
      // The shape sits where the collider's object is, relative to the body.
      const GameObject& bo = rb->object();
      const Vec3 p = o.position(), bp = bo.position();
      angle = o.rotation() - bo.rotation();
      const Vec2 rel = rotate({p.x - bp.x, p.y - bp.y}, -bo.rotation());
      const Vec2 off = rotate(c.offset, angle);
      center = {rel.x + off.x, rel.y + off.y};
    }

    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef fd;
    if (auto* bc = dynamic_cast<BoxCollider*>(&c)) {
      const float hx = std::max(bc->size.x * 0.5f, b2_linearSlop), hy = std::max(bc->size.y * 0.5f, b2_linearSlop);
      box.SetAsBox(hx, hy, b2Vec2(center.x, center.y), angle * deg_to_rad);
      fd.shape = &box;
    } else {
      const auto* cc = dynamic_cast<CircleCollider*>(&c);
      circle.m_p.Set(center.x, center.y);
      circle.m_radius = std::max(cc ? cc->radius : 0.5f, b2_linearSlop);
      fd.shape = &circle;
    }
    fd.density = 1.0f;
    fd.isSensor = c.trigger;
    fd.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);

    b2Body* body = nullptr;
    if (rb) {
      body = body_of(*rb);
      rb->mass_dirty = true;
    } else {
      const Vec3 p = o.position();
      b2BodyDef bd;
      bd.type = b2_kinematicBody;
      bd.position.Set(p.x, p.y);
      bd.angle = o.rotation() * deg_to_rad;
      body = world.CreateBody(&bd);
      c.own_body = body;
      place(c, {bd.position.x, bd.position.y}, bd.angle);
    }
    c.fixture = body->CreateFixture(&fd);
    c.sensor = c.trigger;
    c.body_enabled = c.own_body != nullptr;
    c.host = rb;
    c.live = true;
    c.moved = true;
    keep_shape_bounds(c);
    if (c.own_body) {
      set_box(c, own_box(c));
      c.proxy = still.CreateProxy(box_of(c), &c);
      keep_fat_box(c);
    }
  }

  // Where the game last put a collider's own body. Box2D holds a switched-off
  // body where it was and is told the new place when it is switched on.
  // The sine and cosine follow the angle (they start as those of 0): an angle
  // of the same bits keeps them.
  static void place(Collider& c, Vec2 at, float angle) {
    c.placed_at = at;
    if (bits_of(angle) == bits_of(c.placed_angle)) return;
    const b2Rot q(angle);  // as Box2D turns a body placed at `angle`
    c.placed_angle = angle;
    c.placed_sin = q.s;
    c.placed_cos = q.c;
  }
  static b2Transform placed(const Collider& c) {
    b2Rot q;
    q.s = c.placed_sin;
    q.c = c.placed_cos;
    return b2Transform(b2Vec2(c.placed_at.x, c.placed_at.y), q);
  }

  // The extent of a collider's shape in its body's frame: a box's corners (or
  // a circle's centre) and the rounding radius Box2D adds around it.
  static void keep_shape_bounds(Collider& c) {
    const b2Shape& s = *fixture_of(c)->GetShape();
    if (s.GetType() == b2Shape::e_circle) {
      const b2Vec2 m = static_cast<const b2CircleShape&>(s).m_p;
      c.shape_low = c.shape_high = {m.x, m.y};
    } else {
      const auto& poly = static_cast<const b2PolygonShape&>(s);
      b2Vec2 low = poly.m_vertices[0], high = low;
      for (int i = 1; i < poly.m_count; ++i) {
        low = b2Min(low, poly.m_vertices[i]);
        high = b2Max(high, poly.m_vertices[i]);
      }
      c.shape_low = {low.x, low.y};
      c.shape_high = {high.x, high.y};
    }
    c.shape_radius = s.m_radius;
  }

  // The box Box2D gives a collider's shape at `xf`. Unturned, each corner of
  // the shape moves by the same sum (Box2D's 1 * x - 0 * y is x), and a
  // rounded sum keeps the order of what was summed: the lowest corner's sum
  // is the lowest sum, so the box comes from the shape's extent with the very
  // additions Box2D makes, without its pass over every corner.
  static b2AABB shape_box(const Collider& c, const b2Transform& xf) {
    if (xf.q.s != 0.0f || xf.q.c != 1.0f) return box_at(*fixture_of(c), xf);
    const float r = c.shape_radius;
    b2AABB b;
    b.lowerBound.Set((c.shape_low.x + xf.p.x) - r, (c.shape_low.y + xf.p.y) - r);
    b.upperBound.Set((c.shape_high.x + xf.p.x) + r, (c.shape_high.y + xf.p.y) + r);
    return b;
  }
  static b2AABB own_box(const Collider& c) { return shape_box(c, placed(c)); }

  static void set_box(Collider& c, const b2AABB& b) {
    c.box_low = {b.lowerBound.x, b.lowerBound.y};
    c.box_high = {b.upperBound.x, b.upperBound.y};
  }
  static b2AABB aabb(const Vec2& low, const Vec2& high) {
    b2AABB b;
    b.lowerBound.Set(low.x, low.y);
    b.upperBound.Set(high.x, high.y);
    return b;
  }
  static b2AABB box_of(const Collider& c) { return aabb(c.box_low, c.box_high); }

  // A copy of the proxy's box in the still broad-phase, which changes only
  // when the proxy is made or moved: checking it each step then reads the
  // collider alone, not the broad-phase's tree.
  void keep_fat_box(Collider& c) {
    const b2AABB& b = still.GetFatAABB(c.proxy);
    c.fat_low = {b.lowerBound.x, b.lowerBound.y};
    c.fat_high = {b.upperBound.x, b.upperBound.y};
  }
  static b2AABB fat_box_of(const Collider& c) { return aabb(c.fat_low, c.fat_high); }

  void drop_proxy(Collider& c) {
    if (c.proxy < 0) return;
    still.DestroyProxy(c.proxy);
    c.proxy = -1;
    std::erase_if(candidates, [&c](const Candidate& k) { return k.pair.a == &c || k.pair.b == &c; });
  }

  void detach(Collider& c) {
    drop_proxy(c);
    if (c.own_body) {
      world.DestroyBody(static_cast<b2Body*>(c.own_body));
    } else if (c.host && c.fixture) {
      body_of(*c.host)->DestroyFixture(fixture_of(c));
      c.host->mass_dirty = true;
    }
    c.fixture = nullptr;
    c.own_body = nullptr;
    c.host = nullptr;
    c.live = false;
  }

  // A body arrived: colliders below it that have a body of their own become its shapes.
  void rehost() {
    hosts_dirty = false;
    for (Collider* c : colliders)
      if (c->fixture && host_for(*c) != c->host) detach(*c);
  }

  void sync_collider(Collider& c) {
    c.moved = false;  // until it is placed anew below
    if (!c.fixture) attach(c);
    b2Fixture* f = fixture_of(c);
    if (c.sensor != c.trigger) {
      f->SetSensor(c.trigger);
      c.sensor = c.trigger;
    }
    const bool live = usable(c);
    if (c.own_body) {
      b2Body* body = static_cast<b2Body*>(c.own_body);
      // Box2D's side is switched on and off with the dynamic bodies near it (see `rest_or_wake`).
      if (live != c.live) {
        if (live) {
          set_box(c, own_box(c));
          c.proxy = still.CreateProxy(box_of(c), &c);
          keep_fat_box(c);
          c.moved = true;
        } else {
          body->SetEnabled(false);
          c.body_enabled = false;
          drop_proxy(c);
        }
      }
      if (live) {
        const GameObject& o = c.object();
        const Vec3 p = o.position();
        const float a = o.rotation() * deg_to_rad;
        if (c.placed_at.x != p.x || c.placed_at.y != p.y || c.placed_angle != a) {
          const b2Vec2 travel(p.x - c.placed_at.x, p.y - c.placed_at.y);
          place(c, {p.x, p.y}, a);
          if (c.body_enabled) body->SetTransform(b2Vec2(p.x, p.y), a);
          set_box(c, own_box(c));
          // The proxy's box is stretched along the travel of about forty steps
          // and kept while the shape is inside it (Box2D's MoveProxy would
          // shrink it after a step or two). Pairs only change when a box
          // does: an unchanged one needs no new query.
          if (!fat_box_of(c).Contains(box_of(c))) {
            still.MoveProxy(c.proxy, box_of(c), still_lookahead * travel);
            keep_fat_box(c);
            still_moved = true;
          }
          c.moved = true;
        }
      }
    } else if (live != c.live) {
      b2Filter filter = f->GetFilterData();
      filter.maskBits = live ? all_categories : 0;
      f->SetFilterData(filter);
    }
    c.live = live;
  }

  // The shapes of the dynamic bodies where they are for this step, and how
  // far any of them can travel in it. A body ends a step at most as fast as
  // it began plus gravity's pull, or, struck by another, twice the striker's
  // speed (a fully elastic blow from a far heavier body): twice the fastest
  // bounds them all. A body free to turn can swing its shapes further than
  // its centre goes: with one in the world, any travel Box2D allows counts.
  void gather_reach(float dt) {
    reach.clear();
    float fastest = 0;
    bool turning = false;
    for (RigidBody* rb : bodies) {
      b2Body* body = body_of(*rb);
      if (!body || !body->IsEnabled()) continue;
      for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        reach.push_back(shape_box(*collider_of(f), body->GetTransform()));
      fastest =
          std::max(fastest, body->GetLinearVelocity().Length() + std::abs(body->GetGravityScale()) * gravity * dt);
      turning = turning || !body->IsFixedRotation();
    }
    reach_margin =
        (turning ? 2.0f * b2_maxTranslation : std::min(b2_maxTranslation, 2.0f * fastest * dt)) + reach_slack;
  }

  // A collider with a body of its own takes part in Box2D's broad-phase only
  // while a dynamic body is within reach: far from every one, Box2D would
  // pair it with nothing, and leaving it out spares re-inserting it into
  // Box2D's tree on every step it moves (and, switched off, it is not moved
  // at all until it is switched on again). Pairs with other such colliders
  // are the still broad-phase's, which holds it either way.
  void rest_or_wake(Collider& c) {
    if (!c.own_body || !c.live) return;
    const b2AABB own = box_of(c);
    bool near = false;
    for (const b2AABB& r : reach)
      if (overlap(own, r, reach_margin)) {
        near = true;
        break;
      }
    if (c.body_enabled == near) return;
    b2Body* body = static_cast<b2Body*>(c.own_body);
    if (near) {
      const b2Vec2 at(c.placed_at.x, c.placed_at.y);
      if (body->GetPosition() != at || body->GetAngle() != c.placed_angle) body->SetTransform(at, c.placed_angle);
    }
    body->SetEnabled(near);
    c.body_enabled = near;
  }

  void before_step(RigidBody& rb) {
    if (!rb.body) make_body(rb);
    b2Body* body = body_of(rb);
    GameObject& o = rb.object();
    const bool live = o.active_in_hierarchy();
    if (body->IsEnabled() != live) body->SetEnabled(live);
    if (!live) return;

    const bool fixed = (rb.constraints & RigidBody::rotation) != 0;
    if (body->IsFixedRotation() != fixed) {
      body->SetFixedRotation(fixed);
      rb.mass_dirty = true;
    }
    if (rb.mass_dirty || rb.mass != rb.applied_mass) apply_mass(rb);

    // Game code moved the object through its transform: the body follows.
    const Vec3 p = o.position();
    const float r = o.rotation();
    if (p != rb.written_position || r != rb.written_rotation) body->SetTransform(b2Vec2(p.x, p.y), r * deg_to_rad);

    const bool fx = (rb.constraints & RigidBody::position_x) != 0;
    const bool fy = (rb.constraints & RigidBody::position_y) != 0;
    if (fx || fy) {
      b2Vec2 v = body->GetLinearVelocity();
      if (fx) v.x = 0;
      if (fy) v.y = 0;
      body->SetLinearVelocity(v);
    }
    body->SetGravityScale(fy ? 0.0f : rb.gravity_scale);
    rb.pre_step = {body->GetPosition().x, body->GetPosition().y};
  }

  void after_step(RigidBody& rb) {
    b2Body* body = body_of(rb);
    if (!body->IsEnabled()) return;
    const bool fx = (rb.constraints & RigidBody::position_x) != 0;
    const bool fy = (rb.constraints & RigidBody::position_y) != 0;
    b2Vec2 p = body->GetPosition();
    if (fx || fy) {
      // Pushes and gravity do not move a frozen coordinate.
      if (fx) p.x = rb.pre_step.x;
      if (fy) p.y = rb.pre_step.y;
      if (p != body->GetPosition()) body->SetTransform(p, body->GetAngle());
      b2Vec2 v = body->GetLinearVelocity();
      if (fx) v.x = 0;
      if (fy) v.y = 0;
      body->SetLinearVelocity(v);
    }
    GameObject& o = rb.object();
    o.set_position({p.x, p.y, o.position().z});
    if ((rb.constraints & RigidBody::rotation) == 0) {
      const float parent_rot = o.parent() ? o.parent()->rotation() : 0.0f;
      o.set_local_rotation(body->GetAngle() / deg_to_rad - parent_rot);
    }
    rb.written_position = o.position();
    rb.written_rotation = o.rotation();
  }

  // Adds the pairs found in this step that are new to the candidates, which
  // stay in key order; a pair found again keeps the state it had. The new
  // ones are sorted and merged in from the back, so a step that finds many
  // (a pile of copies at one spot) costs their sort, not a shift of the
  // whole list for each.
  void merge_fresh() {
    if (fresh.empty()) return;
    const auto by_key = [](const Candidate& x, const Candidate& y) { return x.pair.key < y.pair.key; };
    std::sort(fresh.begin(), fresh.end(), by_key);
    const std::size_t known = candidates.size();
    std::size_t added = 0;
    for (const Candidate& k : fresh) {
      const auto end = candidates.begin() + static_cast<std::ptrdiff_t>(known);
      const auto at = std::lower_bound(candidates.begin(), end, k, by_key);
      const bool seen =
          (at != end && at->pair.key == k.pair.key) || (added > 0 && fresh[added - 1].pair.key == k.pair.key);
      if (!seen) fresh[added++] = k;
    }
    candidates.resize(known + added);
    std::size_t from = known, next = added, to = known + added;
    while (next > 0) {
      if (from > 0 && candidates[from - 1].pair.key > fresh[next - 1].pair.key)
        candidates[--to] = candidates[--from];
      else
        candidates[--to] = fresh[--next];
    }
  }

  // Pairs of colliders on non-dynamic bodies, which Box2D does not pair itself: the
  // still broad-phase keeps the pairs whose boxes overlap (as Box2D keeps its
  // contacts), and a pair's shapes are tested again when either side moved.
  void find_still_overlaps() {
    fresh.clear();
    still.UpdatePairs(this);
    merge_fresh();
    // Only a moved box can part a pair: pairs found in this step overlap, and
    // a collider's removal takes its pairs with it.
    if (still_moved)
      std::erase_if(candidates,
                    [this](const Candidate& k) { return !still.TestOverlap(k.pair.a->proxy, k.pair.b->proxy); });
    still_moved = false;
    for (Candidate& k : candidates) {
      Collider& a = *k.pair.a;
      Collider& b = *k.pair.b;
      if (k.tested && !a.moved && !b.moved) continue;
      const bool touching = b2TestOverlap(box_of(a), box_of(b)) && shapes_overlap(a, b);
      if (touching && !k.touching) begun.push_back({&a, &b, a.trigger || b.trigger});
      k.touching = touching;
      k.tested = true;
    }
  }

  static bool shapes_overlap(const Collider& a, const Collider& b) {
    const b2Shape& sa = *fixture_of(a)->GetShape();
    const b2Shape& sb = *fixture_of(b)->GetShape();
    const b2Transform xa = placed(a), xb = placed(b);
    return surely_overlap(sa, xa, sb, xb) || b2TestOverlap(&sa, 0, &sb, 0, xa, xb);
  }

  // Forgets every contact that names the collider.
  void forget(const Collider& c) {
    std::erase_if(begun, [&c](const Contact& k) { return k.a == &c || k.b == &c; });
    for (Contact& k : dispatching)
      if (k.a == &c || k.b == &c) k.a = k.b = nullptr;
  }

  bool still_usable(std::size_t i) const {
    const Contact& k = dispatching[i];
    return k.a && k.b && usable(*k.a) && usable(*k.b);
  }

  // Calls the hook on the created components of `to`, with `other`, while the contact still holds.
  bool deliver(std::size_t i, GameObject& to, GameObject& other, bool trigger) {
    for (std::size_t n = 0; n < to.components().size(); ++n) {
      if (!still_usable(i)) return false;
      Component& comp = *to.components()[n];
      if (!comp.created()) continue;
      if (trigger)
        comp.on_trigger(other);
      else
        comp.on_collision(other);
    }
    return true;
  }

  void add_body(RigidBody& rb) {
    rb.in_world = true;
    bodies.push_back(&rb);
    make_body(rb);
    hosts_dirty = true;
  }

  b2World world;
  std::vector<RigidBody*> bodies;    // arrival order
  std::vector<Collider*> colliders;  // arrival order
  std::uint32_t next_id = 1;
  bool hosts_dirty = false;
  b2BroadPhase still;                 // colliders on non-dynamic bodies
  bool still_moved = false;           // a box of `still` moved in this step
  std::vector<Candidate> candidates;  // by key
  std::vector<Candidate> fresh;       // pairs the broad-phase found in this step
  std::vector<Contact> begun;         // contacts begun in the last step
  std::vector<Contact> dispatching;
  std::vector<b2AABB> reach;  // the dynamic bodies' shapes in this step
  float reach_margin = 0;     // and how near another shape must be to be within their reach
};

PhysicsWorld::PhysicsWorld(Scene&) : impl_(std::make_unique<Impl>()) {}

PhysicsWorld& PhysicsWorld::of(Scene& scene) { return static_cast<PhysicsWorld&>(scene.physics()); }
PhysicsWorld::~PhysicsWorld() = default;

namespace {
std::uint64_t clock_ns() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}
}  // namespace

void PhysicsWorld::step(float dt) {
  const bool game_part = clock_ && clock_->part == StepClock::Part::game;
  const bool box2d_part = clock_ && clock_->part == StepClock::Part::box2d;
  if (game_part) clock_->started = clock_ns();
  Impl& w = *impl_;
  if (w.hosts_dirty) w.rehost();
  for (Collider* c : w.colliders) w.sync_collider(*c);
  for (RigidBody* rb : w.bodies) w.before_step(*rb);
  w.gather_reach(dt);
  for (Collider* c : w.colliders) w.rest_or_wake(*c);
  const std::uint64_t b0 = box2d_part ? clock_ns() : 0;
  w.world.Step(dt, velocity_iterations, position_iterations);
  if (box2d_part) {
    clock_->ns += clock_ns() - b0;
    ++clock_->steps;
  }
  for (RigidBody* rb : w.bodies) w.after_step(*rb);
  w.find_still_overlaps();
}

void PhysicsWorld::dispatch_contacts() {
  dispatch();
  if (clock_ && clock_->part == StepClock::Part::game && clock_->started != 0) {
    clock_->ns += clock_ns() - clock_->started;
    clock_->started = 0;
    ++clock_->steps;
  }
}

void PhysicsWorld::dispatch() {
  Impl& w = *impl_;
  w.dispatching.swap(w.begun);
  w.begun.clear();
  for (std::size_t i = 0; i < w.dispatching.size(); ++i) {
    if (!w.still_usable(i)) continue;
    const bool trigger = w.dispatching[i].trigger;
    GameObject& a = w.dispatching[i].a->object();
    GameObject& b = w.dispatching[i].b->object();
    if (w.deliver(i, a, b, trigger)) w.deliver(i, b, a, trigger);
  }
  w.dispatching.clear();
}

void PhysicsWorld::add(RigidBody& body) {
  if (!body.in_world) impl_->add_body(body);
}

void PhysicsWorld::remove(RigidBody& body) {
  Impl& w = *impl_;
  if (!body.in_world) return;
  // Destroying the body takes its shapes with it; their colliders find a new home next step.
  for (Collider* c : w.colliders)
    if (c->host == &body) {
      c->fixture = nullptr;
      c->host = nullptr;
      c->live = false;
    }
  if (body.body) w.world.DestroyBody(body_of(body));
  body.body = nullptr;
  body.in_world = false;
  std::erase(w.bodies, &body);
  w.hosts_dirty = true;
}

void PhysicsWorld::add(Collider& collider) {
  if (collider.physics_id != 0) return;
  collider.physics_id = impl_->next_id++;
  impl_->colliders.push_back(&collider);
}

void PhysicsWorld::remove(Collider& collider) {
  Impl& w = *impl_;
  if (collider.physics_id == 0) return;
  w.detach(collider);
  w.forget(collider);
  std::erase(w.colliders, &collider);
  collider.physics_id = 0;
}

std::size_t PhysicsWorld::body_count() const { return static_cast<std::size_t>(impl_->world.GetBodyCount()); }

}  // namespace eng

// Box2D's step profiler, switched off. Box2D times every phase of every world
// step with its b2Timer, which reads the wall clock about sixteen times a step:
// a fifth of a headless ride's time went there. Nothing reads
// b2World::GetProfile, so these definitions replace the library's own when
// the program is linked (the executable's symbols come first, also for the
// calls Box2D makes to itself) with a timer that reads no clock; the profile's
// figures are all zero. They sit in this file so that every program that steps
// a world links them.
b2Timer::b2Timer() = default;

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const { return 0.0f; }

/*
 * Starts four routines at creation, each looping between waits and placements until `stop` is set,
 * and handles pausing in `on_frame` and `resume`. The loops keep turning while the ride stands and
 * test the run flag of Coin_Genrator just when a copy is due, so a stopped ride skips copies
 * without ending a loop. Pausing saves and clears that same flag and sets the time scale to 0;
 * `resume` undoes both.
 */
#include "run/world/Enemy.h"

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "run/PowerUp.h"
#include "run/ride/Coin_Genrator.h"
#include "run/ride/major_distance.h"
#include "run/world/megnet.h"
#include "sound/SoundNames.h"
#include "sound/SoundRule.h"

void Enemy::on_create() {
  instance = this;
  randPower = 0;
  start(waitSpawner());
  start(waitPower());
  start(waitForByBy());
  start(waitforcoin());
}

bool Enemy::ride_moving() const { return Coin_Genrator::instance && Coin_Genrator::instance->run; }

eng::ObjRef Enemy::draw_template(const std::vector<eng::ObjRef>& from) {
  if (from.empty()) return {};
  // The result is used as an index straight away, so the upper bound has to be exclusive.
  randEnemy = engine().random().range(0, static_cast<std::int32_t>(from.size()));
  return from[static_cast<std::size_t>(randEnemy)];
}

void Enemy::place(const eng::ObjRef& original, eng::Vec3 at, float rotation) {
  if (const eng::GameObject* o = original.get()) scene().instantiate(*o, at, rotation);
}

eng::Routine Enemy::waitSpawner() {
  co_await eng::wait(startWait);
  while (!stop) {
    const eng::ObjRef chosen = draw_template(enemies);
    const std::int32_t k = engine().random().range(1, 4);
    eng::Vec3 at{};
    // Template and position are fixed before the wait, so the copy appears relative to where the
    // template stood at the draw; a k of 2 puts it 4 units to the right. If the template is gone
    // by then, `place` does nothing.
    if (const eng::GameObject* o = chosen.get())
      at = {o->position().x + static_cast<float>(k) + 2.0f, o->position().y, 0.0f};
    co_await eng::wait(1 + engine().random().range(2, 4));
    const major_distance* distance = major_distance::instance;
    if (ride_moving() && distance && distance->start >= obstacle_distance) place(chosen, at, object().rotation());
  }
}

eng::Routine Enemy::waitforcoin() {
  co_await eng::wait(3.0);
  while (!stop) {
    const eng::ObjRef chosen = draw_template(Coins);
    const std::int32_t k = engine().random().range(1, 4);
    eng::Vec3 at{};
    if (const eng::GameObject* o = chosen.get())
      at = {o->position().x + static_cast<float>(k) + 2.0f, o->position().y, 0.0f};
    co_await eng::wait(engine().random().range(3, 5));
    // Unlike obstacles, coin groups have no minimum distance and can appear from the start of the
    // ride.
    if (ride_moving()) place(chosen, at, object().rotation());
  }
}

bool Enemy::power_allowed(std::int32_t index) {
  const Coin_Genrator* cg = Coin_Genrator::instance;
  // The sign is tested before the cast, which would turn a negative index into a huge one. The
  // size test covers a `power` list longer than the table.
  if (!cg || index < 0 || static_cast<std::size_t>(index) >= power_ups.size()) return false;
  switch (power_ups[static_cast<std::size_t>(index)].kind) {
    case PowerUp::Kind::diamond: return !cg->diamondVisible;
    case PowerUp::Kind::parachute: return !cg->parashootfly;
    case PowerUp::Kind::double_coins:
    // Both coin multipliers share one condition, so a running triple also holds back a double, and
    // the other way round.
    case PowerUp::Kind::triple_coins: return !cg->twoXCoin && !cg->threeXCoin;
    case PowerUp::Kind::invincible: return !cg->invinsible;
    case PowerUp::Kind::magnet: return megnet::instance && !megnet::instance->coinMag;
  }
  return false;
}

eng::Routine Enemy::waitPower() {
  co_await eng::wait(10.0);
  while (!stop) {
    if (!power.empty()) {
      const std::int32_t a = engine().random().range(0, static_cast<std::int32_t>(power.size()));
      if (ride_moving() && power_allowed(a))
        if (const eng::GameObject* o = power[static_cast<std::size_t>(a)].get())
          place(o->ref(), o->position(), o->rotation());
    }
    // The wait stands outside the emptiness test, so an empty `power` list still suspends on each
    // pass; otherwise the loop would never give control back.
    co_await eng::wait(engine().random().range(4, 6));
  }
}

eng::Routine Enemy::waitForByBy() {
  co_await eng::wait(15.0);
  while (!stop) {
    const std::int32_t k = engine().random().range(0, 5);
    if (ride_moving() && !ByBy.empty()) {
      // With a single piece that piece repeats; the turn still alternates.
      const std::size_t index =
          static_cast<std::size_t>(randPower) < ByBy.size() ? static_cast<std::size_t>(randPower) : 0;
      if (const eng::GameObject* o = ByBy[index].get())
        place(o->ref(), {o->position().x + static_cast<float>(k) + 2.0f, o->position().y, 0.0f}, o->rotation());
      // The turn flips even when the template is gone, so a missing piece costs just its own turn.
      // The value stays 0 or 1, so entries past the second are not placed.
      randPower = randPower == 0 ? 1 : 0;
    }
    co_await eng::wait(6.0);
  }
}

void Enemy::on_frame() {
  // The back key pauses, and so does the player leaving the game (the window
  // or page put away): coming back finds the pause panel waiting.
  const eng::Input& input = engine().input();
  // A second pause on top of the first would save the `run` value the first one had cleared, and
  // `resume` would then leave the ride standing; `paused_` prevents that.
  if (!(input.back_down() || input.left()) || paused_) return;
  Coin_Genrator* cg = Coin_Genrator::instance;
  if (cg && cg->deadValue == 1) return;
  game_pause.set_active(true);
  paused_ = true;
  if (cg) {
    run_before_pause_ = cg->run;
    cg->run = false;
  }
  engine().time().set_scale(0.0f);
}

// Called with no pause in force, this leaves `run` alone, since `run_before_pause_` would be an
// old or default value; the panel and the time scale are reset either way.
void Enemy::resume() {
  play_sound(engine(), sounds::button);
  game_pause.set_active(false);
  // Back to the run state of before the pause: a pause taken while the ride
  // stood (a continue offer, the game-over sequence) must not set it moving.
  if (paused_ && Coin_Genrator::instance) Coin_Genrator::instance->run = run_before_pause_;
  paused_ = false;
  engine().time().set_scale(1.0f);
}

void Enemy::reflect(eng::ClassBuilder<Enemy>& c) {
  c.field("enemies", &Enemy::enemies)
      .field("power", &Enemy::power)
      .field("ByBy", &Enemy::ByBy)
      .field("Coins", &Enemy::Coins)
      .field("BillBoard", &Enemy::BillBoard)
      .field("startWait", &Enemy::startWait)
      .field("stop", &Enemy::stop)
      .field("randEnemy", &Enemy::randEnemy)
      .instance()
      .field("game_pause", &Enemy::game_pause)
      .field("randPower", &Enemy::randPower)
      .op("resume", &Enemy::resume);
}

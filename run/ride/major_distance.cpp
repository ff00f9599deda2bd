/*
 * Turns the x of `dist` into whole meters each frame, shows them and compares them with the stored
 * mission target. `on_create` settles that target first, replacing a missing or negative one, and
 * keeps it in `end`; `on_frame` then keeps `end` and the stored value equal. A hit moves both on
 * by one step and starts a routine that shows the completion panel for three seconds. From 2000 m
 * on, each frame also requests an achievement, chosen by distance and by the coins of the run
 * state.
 */
#include "run/ride/major_distance.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/Settings.h"
#include "run/ride/Coin_Genrator.h"
#include "saved/SavedKeys.h"
#include "mediation/KovanCyclingAdv.h"
#include "mediation/OrbelinSdk.h"
#include "mediation/PlayGameScript.h"
#include "sound/SoundNames.h"
#include "sound/SoundRule.h"

void major_distance::reflect(eng::ClassBuilder<major_distance>& c) {
  c.instance()
      .field("startpos", &major_distance::startpos)
      .field("arrivedpos", &major_distance::arrivedpos)
      .field("dist", &major_distance::dist)
      .field("cmplt_mission", &major_distance::cmplt_mission)
      .field("current_mission", &major_distance::current_mission)
      .field("start", &major_distance::start)
      .field("end", &major_distance::end)
      .field("t1", &major_distance::t1)
      .field("t2", &major_distance::t2)
      .op("home", &major_distance::home);
}

const std::string& major_distance::achievement_for(std::int32_t distance, std::int32_t coins) {
  // Static because the function returns a reference, which has to outlive the call.
  static const std::string none;
  // Tests run from the highest tier down and the first match wins, so too few coins drop the rider
  // to a lower tier: 8500 m with 600 coins misses the 1000-coin test and gets the 6000 m tier, and
  // with 100 coins the 4000 m one.
  if (distance >= 10000 && coins >= 1500) return KovanCyclingAdv::achievement_kovan_the_king_of_kings;
  if (distance >= 8000 && coins >= 1000) return KovanCyclingAdv::achievement_kovan_the_leader;
  if (distance >= 6000 && coins >= 500) return KovanCyclingAdv::achievement_kovan_the_prince;
  if (distance >= 4000) return KovanCyclingAdv::achievement_kovan_the_champ;
  if (distance >= 2000) return KovanCyclingAdv::achievement_kovan_the_fighter;
  return none;
}

std::int32_t major_distance::meters(float x) {
  // Double holds both 32-bit limits exactly, which float does not, so the range tests below are
  // exact. An x of -37.8 gives 37.
  const double m = std::trunc(-static_cast<double>(x));
  // NaN would fail both range tests and reach the cast, where converting it, like converting a
  // value out of range, is undefined.
  if (std::isnan(m)) return 0;
  if (m >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (m <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(m);
}

void major_distance::banner_text(std::int32_t meters, std::string& out) {
  out.assign("Wowooo!\nYou Completed\n");
  out += std::to_string(meters);
  out += 'M';
}

void major_distance::on_create() {
  instance = this;
  auto& store = engine().settings();
  const std::int32_t stored = store.read(saved::key::arrived);
  if (stored < 0) {
    // A distance never goes below 0, so such a mission could never be met:
    // missions start again at the first target.
    engine().log().info("Mission target " + std::to_string(stored) + " is below 0; the mission is " +
                        std::to_string(saved::mission_first_target) + " m again.");
    end = saved::mission_first_target;
    store.write(saved::key::arrived, end);
  } else if (stored != 0) {
    end = stored;
  } else {
    // Zero is what a missing entry reads as, so a first ride opens on the first target.
    end = saved::mission_first_target;
    store.write(saved::key::arrived, end);
  }
  const std::string target = std::to_string(store.read(saved::key::arrived));
  if (t1) t1->set_text("Current Mission\n\n" + target + "\nMeter");
  if (arrivedpos) arrivedpos->set_text(target);
  if (t2) {
    // The banners of the next missions are drawn while the scene is readied.
    std::vector<std::string> banners(banners_ahead);
    // With an open target of 100 the four banners are those for 100, 300, 500 and 700 m.
    std::int32_t next = end;
    for (std::string& b : banners) {
      banner_text(next, b);
      next = saved::add_saturating(next, saved::mission_step);
    }
    t2->expect_texts(std::move(banners));
    banner_.reserve(64);  // built in place when a mission is completed
  }
  eng::Component::start(mission_continue());  // the field `start` hides the base call
}

void major_distance::on_frame() {
  auto& store = engine().settings();
  // If the distance object is gone, `start` keeps its last value.
  if (const eng::GameObject* d = dist.get()) start = meters(d->position().x);
  if (startpos) startpos->set_text(std::to_string(start));

  const std::int32_t stored = store.read(saved::key::arrived);
  std::int32_t shown = stored;
  if (start == stored) {
    if (t2) {
      banner_text(start, banner_);
      t2->set_text(banner_);
    }
    // Moving the target on in the same frame keeps the mission from completing again while the
    // distance stays the same: at 100 m the target becomes 300, so the next frame at 100 m no
    // longer matches.
    end = saved::add_saturating(end, saved::mission_step);
    store.write(saved::key::arrived, end);
    eng::Component::start(mission_complete());
    shown = store.read(saved::key::arrived);
  } else if (stored != end || stored == 0) {
    // The target is stored every frame; one already stored (a missing one
    // reads 0) needs no write and reads as it was.
    store.write(saved::key::arrived, end);
    shown = store.read(saved::key::arrived);
  }
  if (arrivedpos) arrivedpos->set_text(std::to_string(shown));

  // Without a run state the coins count as 0, which leaves only the two tiers that ask for
  // distance alone.
  const std::int32_t coins = Coin_Genrator::instance ? Coin_Genrator::instance->Coin : 0;
  // The 2000 m test matches the lowest tier, so the empty identifier is never passed on.
  if (start >= 2000) PlayGameScript::UnlockAchievement(achievement_for(start, coins));
}

// The routine suspends at the wait, so `on_frame` goes on counting while the panel is up.
eng::Routine major_distance::mission_continue() {
  current_mission.set_active(true);
  co_await eng::wait(3.0);
  current_mission.set_active(false);
}

eng::Routine major_distance::mission_complete() {
  cmplt_mission.set_active(true);
  co_await eng::wait(3.0);
  cmplt_mission.set_active(false);
}

void major_distance::home() {
  engine().time().set_scale(1);
  show_between_screens_advert();
  // The score is `start` as the last frame left it, widened to 64 bits for the call.
  PlayGameScript::AddScoreToLeaderboard(KovanCyclingAdv::leaderboard_best_distance, std::int64_t{start});
  play_sound(engine(), sounds::button);
  engine().load_scene("Homepage");
}

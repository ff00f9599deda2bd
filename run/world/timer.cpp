#include "run/world/timer.h"

#include <string>

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Settings.h"
#include "run/PowerUp.h"
#include "run/ride/Coin_Genrator.h"
#include "run/ride/Hanuman_jump.h"
#include "run/world/megnet.h"
#include "saved/SavedKeys.h"

namespace {

// Seconds each bought upgrade level adds to a countdown.
constexpr float seconds_per_level = 2.0f;

// What single-precision steps of a frame time leave over when a countdown of
// up to 15 seconds reaches its end (some 900 roundings of half a
// ten-millionth each). Below it the countdown has run out: the ride's timed
// routines, which count the same frames in double precision, end the power-up
// in that frame, and a countdown left a hair above zero would keep its panel
// up with nothing counting it down.
constexpr float rounding_residue = 1e-3f;

// One countdown step: true when it ran out (the caller then ends the power-up
// and reloads the full duration); otherwise the label shows the whole seconds left.
bool count_down(float& remaining, float dt, const eng::CRef<eng::TextLabel>& label) {
  remaining -= dt;
  if (remaining > rounding_residue) {
    if (eng::TextLabel* l = label.get()) l->set_text(std::to_string(static_cast<long long>(remaining)));
    return false;
  }
  return true;
}

}  // namespace

// Every upgrade slot the shop sells has its power-up, and no power-up a slot beyond them.
static_assert(power_ups_fill_slots(saved::upgrade_slots), "the power-up table and saved::upgrade_slots disagree");

float* timer::remaining_time(PowerUp::Kind kind) {
  switch (kind) {
    case PowerUp::Kind::double_coins: return &coinremainingTime2;
    case PowerUp::Kind::triple_coins: return &coinremainingTime3;
    case PowerUp::Kind::parachute: return &parashootremainingtime;
    case PowerUp::Kind::magnet: return &magnetRemainingTime;
    case PowerUp::Kind::invincible: return &invinsibleremainingTime;
    case PowerUp::Kind::diamond: return nullptr;
  }
  return nullptr;
}

void timer::on_create() {
  instance = this;
  // Slots in the order of their "Image" keys.
  for (int slot = 0; slot < saved::upgrade_slots; ++slot) {
    const std::int32_t stored = engine().settings().read(saved::upgrade_key(slot));
    const std::int32_t level = saved::clamp_upgrade_level(stored);
    if (level != stored)
      engine().log().info("Upgrade level " + std::string(saved::upgrade_key(slot)) + "=" + std::to_string(stored) +
                          " is outside 0 to " + std::to_string(saved::max_upgrade_level) + "; " +
                          std::to_string(level) + " is used.");
    if (float* remaining = remaining_time(power_up_in_slot(slot)->kind))
      *remaining += seconds_per_level * static_cast<float>(level);
  }
  temp1 = coinremainingTime2;
  temp2 = coinremainingTime3;
  temp3 = parashootremainingtime;
  temp4 = magnetRemainingTime;
  temp5 = invinsibleremainingTime;
}

void timer::on_frame() {
  const float dt = engine().time().delta();
  Coin_Genrator* cg = Coin_Genrator::instance;

  if (cg && cg->twoXCoin && count_down(coinremainingTime2, dt, coinTime)) {
    coinTimer.set_active(false);
    cg->twoXCoin = false;
    coinremainingTime2 = temp1;
  }
  if (cg && cg->threeXCoin && count_down(coinremainingTime3, dt, coinTime)) {
    coinTimer.set_active(false);
    cg->threeXCoin = false;
    coinremainingTime3 = temp2;
  }
  if (cg && cg->invinsible && count_down(invinsibleremainingTime, dt, invinsibleTime)) {
    InvinsibleTimer.set_active(false);  // the flag itself ends with the pickup's own routine
    invinsibleremainingTime = temp5;
  }
  if (megnet::instance && megnet::instance->coinMag && count_down(magnetRemainingTime, dt, magnetTime)) {
    magnetTimer.set_active(false);
    megnet::instance->coinMag = false;
    if (cg) {
      cg->megnetImage.set_active(false);
      cg->invisiblemegnet.set_active(false);
    }
    magnetRemainingTime = temp4;
  }
  if (cg && cg->parashootfly && count_down(parashootremainingtime, dt, parashoottime)) {
    parashootTimer.set_active(false);
    if (Hanuman_jump* hj = Hanuman_jump::instance) {
      hj->parashoot.set_active(false);
      hj->unfreezparashoot();
    }
    parashootremainingtime = temp3;
  }
}

void timer::reflect(eng::ClassBuilder<timer>& c) {
  c.instance()
      .field("coinTimer", &timer::coinTimer)
      .field("InvinsibleTimer", &timer::InvinsibleTimer)
      .field("magnetTimer", &timer::magnetTimer)
      .field("parashootTimer", &timer::parashootTimer)
      .field("coinremainingTime2", &timer::coinremainingTime2)
      .field("coinremainingTime3", &timer::coinremainingTime3)
      .field("invinsibleremainingTime", &timer::invinsibleremainingTime)
      .field("magnetRemainingTime", &timer::magnetRemainingTime)
      .field("parashootremainingtime", &timer::parashootremainingtime)
      .field("coinTime", &timer::coinTime)
      .field("invinsibleTime", &timer::invinsibleTime)
      .field("magnetTime", &timer::magnetTime)
      .field("parashoottime", &timer::parashoottime)
      .field("coinImage", &timer::coinImage)
      .field("temp1", &timer::temp1)
      .field("temp2", &timer::temp2)
      .field("temp3", &timer::temp3)
      .field("temp4", &timer::temp4)
      .field("temp5", &timer::temp5);
}

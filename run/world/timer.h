// timer: the countdowns of the timed power-ups (double and triple coins,
// invincibility, magnet, parachute) with their HUD panels and labels.
//
// The scene gives each countdown its base duration; at creation the upgrade
// levels bought in the shop add 2 seconds per level and the results are kept
// as the full durations temp1..temp5. Every frame the running countdowns tick
// down on scaled time, show their whole seconds and, when they run out, end
// their power-up and reload the full duration.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"
#include "platform/render/TextLabel.h"
#include "run/PowerUp.h"

class timer : public eng::Behaviour<timer> {
 public:
  eng::ObjRef coinTimer;
  eng::ObjRef InvinsibleTimer;
  eng::ObjRef magnetTimer;
  eng::ObjRef parashootTimer;
  float coinremainingTime2 = 0.0f;
  float coinremainingTime3 = 0.0f;
  float invinsibleremainingTime = 0.0f;
  float magnetRemainingTime = 0.0f;
  float parashootremainingtime = 0.0f;
  eng::CRef<eng::TextLabel> coinTime;
  eng::CRef<eng::TextLabel> invinsibleTime;
  eng::CRef<eng::TextLabel> magnetTime;
  eng::CRef<eng::TextLabel> parashoottime;
  std::vector<eng::ObjRef> coinImage;
  float temp1 = 0.0f;  // full double-coin duration
  float temp2 = 0.0f;  // full triple-coin duration
  float temp3 = 0.0f;  // full parachute duration
  float temp4 = 0.0f;  // full magnet duration
  float temp5 = 0.0f;  // full invincibility duration

  void on_create() override;
  void on_frame() override;

  static void reflect(eng::ClassBuilder<timer>& c);

 private:
  // The remaining-time field of a power-up's countdown; null for one without.
  float* remaining_time(PowerUp::Kind kind);
};

// Enemy: the spawner that fills the street. Four timed routines run for the
// whole ride, placing copies of obstacle, coin-group, power-up and scenery
// templates at random while the ride moves; the templates' own movers carry
// the copies. The back key, or the player leaving the game (the window or the
// page put away), pauses the ride (panel shown, time scale 0) and `resume`
// ends the pause, giving the ride back the run state it had before.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

class Enemy : public eng::Behaviour<Enemy> {
 public:
  std::vector<eng::ObjRef> enemies;  // obstacle templates
  std::vector<eng::ObjRef> power;    // power-up templates, in the order of the power-up table
  std::vector<eng::ObjRef> ByBy;     // the two scenery pieces, placed in turn
  std::vector<eng::ObjRef> Coins;    // coin-group templates
  eng::ObjRef BillBoard;             // not read
  std::int32_t startWait = 0;        // seconds before the obstacle routine begins
  bool stop = false;                 // a routine that finds it set ends
  eng::ObjRef game_pause;            // the pause panel

  // Distance from which obstacles are placed.
  static constexpr std::int32_t obstacle_distance = 200;

  void on_create() override;
  void on_frame() override;

  void resume();

  // True when the power-up at `index` of the power-up table (and of `power`)
  // may be placed now; false for indexes beyond the table.
  static bool power_allowed(std::int32_t index);

  static void reflect(eng::ClassBuilder<Enemy>& c);

 private:
  eng::Routine waitSpawner();
  eng::Routine waitPower();
  eng::Routine waitForByBy();
  eng::Routine waitforcoin();
  // Draws a template of `from` into randEnemy; empty when `from` is empty.
  eng::ObjRef draw_template(const std::vector<eng::ObjRef>& from);
  // Copies `original` (if still there) at `at` with `rotation`.
  void place(const eng::ObjRef& original, eng::Vec3 at, float rotation);
  bool ride_moving() const;

  std::int32_t randEnemy = 0;  // template index last drawn for obstacles or coins
  std::int32_t randPower = 0;  // which ByBy entry comes next
  bool paused_ = false;        // paused by the back key, not yet resumed
  bool run_before_pause_ = true;
};

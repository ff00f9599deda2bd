/*
 * Adds six ride component types to the registry it is given, each under a string spelled exactly
 * like its class, so a renamed class needs its string looked at too.
 */
#include "run/ride/RideClasses.h"

#include "platform/core/ClassBuilder.h"
#include "run/ride/Coin_Genrator.h"
#include "run/ride/Continuefromhereprogressbar.h"
#include "run/ride/Hanuman_jump.h"
#include "run/ride/hanumn_run.h"
#include "run/ride/major_distance.h"
#include "run/ride/progressbar.h"

void register_ride_classes(eng::Registry& r) {
  r.add<Coin_Genrator>("Coin_Genrator");
  r.add<Continuefromhereprogressbar>("Continuefromhereprogressbar");
  r.add<Hanuman_jump>("Hanuman_jump");
  r.add<hanumn_run>("hanumn_run");
  r.add<major_distance>("major_distance");
  r.add<progressbar>("progressbar");
}

/*
 * Binds six ride components to the names scene files use; those strings must stay as they are even
 * if a C++ class is renamed.
 */
#include "run/RideClasses.h"

#include "platform/core/Registry.h"
#include "run/Coin_Genrator.h"
#include "run/Continuefromhereprogressbar.h"
#include "run/Hanuman_jump.h"
#include "run/hanumn_run.h"
#include "run/major_distance.h"
#include "run/progressbar.h"

void register_ride_classes(eng::Registry& r) {
  r.add<Coin_Genrator>("Coin_Genrator");
  r.add<Continuefromhereprogressbar>("Continuefromhereprogressbar");
  r.add<Hanuman_jump>("Hanuman_jump");
  r.add<hanumn_run>("hanumn_run");
  r.add<major_distance>("major_distance");
  r.add<progressbar>("progressbar");
}

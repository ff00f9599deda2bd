/*
 * Adds fourteen component types of the scrolling world to the registry it is given, each under a
 * string spelled exactly like its class, capitals included. The function keeps no state of its own
 * and works entirely on the registry passed in.
 */
#include "run/world/WorldClasses.h"

#include "platform/core/ClassBuilder.h"
#include "run/world/BillBoardMove.h"
#include "run/world/Enemy.h"
#include "run/world/Enemyrun.h"
#include "run/world/TextOnSpotScript.h"
#include "run/world/bybydestroyScript.h"
#include "run/world/forGroundMove.h"
#include "run/world/ladulalRun.h"
#include "run/world/megnet.h"
#include "run/world/moreObstacle.h"
#include "run/world/move.h"
#include "run/world/regenratelayer.h"
#include "run/world/rotate.h"
#include "run/world/thiefrun.h"
#include "run/world/timer.h"

// A new component takes an include above and one line here; the string is separate from the type,
// so renaming a class does not change the name it is registered under.
void register_world_classes(eng::Registry& r) {
  r.add<move>("move");
  r.add<forGroundMove>("forGroundMove");
  r.add<BillBoardMove>("BillBoardMove");
  r.add<regenratelayer>("regenratelayer");
  r.add<moreObstacle>("moreObstacle");
  r.add<Enemyrun>("Enemyrun");
  r.add<thiefrun>("thiefrun");
  r.add<ladulalRun>("ladulalRun");
  r.add<rotate>("rotate");
  r.add<TextOnSpotScript>("TextOnSpotScript");
  r.add<timer>("timer");
  r.add<megnet>("megnet");
  r.add<Enemy>("Enemy");
  r.add<bybydestroyScript>("bybydestroyScript");
}

/*
 * Fills the registry it is given with the front end's component types, each paired with a string
 * name that matches the class's spelling, including case.
 */
#include "frontend/FrontendClasses.h"

#include "frontend/AnimationController.h"
#include "frontend/HelpPage.h"
#include "frontend/MainMenuManager.h"
#include "frontend/ShopLooks.h"
#include "frontend/Move.h"
#include "frontend/Upgrade.h"
#include "frontend/change.h"
#include "frontend/enableDisable.h"
#include "frontend/homepageprogressbar.h"
#include "frontend/sampleupgradeScript.h"
#include "frontend/select_lvl.h"
#include "frontend/upgradeController.h"
#include "platform/core/ClassBuilder.h"

void register_frontend_classes(eng::Registry& r) {
  // Scenes find a class by this string, so renaming the C++ class must leave the string unchanged
  // or the scene files must change with it.
  r.add<select_lvl>("select_lvl");
  r.add<enableDisable>("enableDisable");
  r.add<homepageprogressbar>("homepageprogressbar");
  r.add<change>("change");
  r.add<MainMenuManager>("MainMenuManager");
  r.add<HelpPage>("HelpPage");
  r.add<Move>("Move");
  r.add<AnimationController>("AnimationController");
  r.add<upgradeController>("upgradeController");
  r.add<sampleupgradeScript>("sampleupgradeScript");
  r.add<Upgrade>("Upgrade");
  r.add<ShopLooks>("ShopLooks");
}

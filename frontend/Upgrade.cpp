/*
 * Opens the shop panel and has the live shop controller, if there is one, redraw the rows from the
 * store; closing only hides the panel.
 */
#include "frontend/Upgrade.h"

#include "frontend/upgradeController.h"
#include "platform/core/ClassBuilder.h"

void Upgrade::reflect(eng::ClassBuilder<Upgrade>& c) {
  c.field("upgrade", &Upgrade::upgrade)
      .op("Upgrade_click", &Upgrade::Upgrade_click)
      .op("Exit_upgrade", &Upgrade::Exit_upgrade);
}

void Upgrade::Upgrade_click() {
  upgrade.set_active(true);
  if (upgradeController::instance) upgradeController::instance->setAll();
}

void Upgrade::Exit_upgrade() { upgrade.set_active(false); }

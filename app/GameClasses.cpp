/*
 * Fills one registry with the game's classes: Audiomanager directly, under its own name, and the
 * others through one function per area.
 */
#include "app/GameClasses.h"

#include "frontend/FrontendClasses.h"
#include "platform/core/Registry.h"
#include "run/RideClasses.h"
#include "run/WorldClasses.h"
#include "services/ServicesClasses.h"
#include "sound/Audiomanager.h"

void register_game_classes(eng::Registry& r) {
  r.add<Audiomanager>("Audiomanager");
  register_ride_classes(r);
  register_world_classes(r);
  register_frontend_classes(r);
  register_services_classes(r);
}

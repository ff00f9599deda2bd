/*
 * Fills one registry with the game's classes: it adds the sound manager directly, then passes the
 * registry to each area's own registration function.
 */
#include "app/GameClasses.h"

#include "frontend/FrontendClasses.h"
#include "platform/core/ClassBuilder.h"
#include "run/ride/RideClasses.h"
#include "run/world/WorldClasses.h"
#include "mediation/ServicesClasses.h"
#include "sound/Audiomanager.h"

void register_game_classes(eng::Registry& r) {
  r.add<Audiomanager>("Audiomanager");
  register_ride_classes(r);
  register_world_classes(r);
  register_frontend_classes(r);
  register_services_classes(r);
}

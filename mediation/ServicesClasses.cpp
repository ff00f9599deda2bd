/*
 * Adds both scene classes to the registry, each under its own class name.
 */
#include "mediation/ServicesClasses.h"

#include "platform/core/ClassBuilder.h"
#include "mediation/OrbelinSdk.h"
#include "mediation/PlayGameScript.h"

void register_services_classes(eng::Registry& r) {
  r.add<OrbelinSdk>("OrbelinSdk");
  r.add<PlayGameScript>("PlayGameScript");
}

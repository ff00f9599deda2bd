/*
 * Pairs each scene class with a string equal to its C++ name.
 */
#include "services/ServicesClasses.h"

#include "platform/core/Registry.h"
#include "services/OrbelinSdk.h"
#include "services/PlayGameScript.h"

void register_services_classes(eng::Registry& r) {
  r.add<OrbelinSdk>("OrbelinSdk");
  r.add<PlayGameScript>("PlayGameScript");
}

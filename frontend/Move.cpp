/*
 * Describes no fields or operations, so the component has no settings.
 */
#include "frontend/Move.h"

#include "platform/core/Registry.h"

void Move::reflect(eng::ClassBuilder<Move>&) {}

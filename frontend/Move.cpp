/*
 * Reflects no fields and no operations, so scenes have nothing to set.
 */
#include "frontend/Move.h"

#include "platform/core/ClassBuilder.h"

void Move::reflect(eng::ClassBuilder<Move>&) {}

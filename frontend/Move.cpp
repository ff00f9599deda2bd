#include "frontend/Move.h"

void Move::reflect(eng::ClassBuilder<Move>&) {}

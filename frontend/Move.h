// Move: a marker component without behaviour; scenes may carry it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

class Move : public eng::Component {
 public:
  static void reflect(eng::ClassBuilder<Move>& c);
};

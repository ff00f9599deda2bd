/*
 * Stores and finds the engine's Services object among its attachments, with the type itself as the
 * key.
 */
#include "platform/services/Services.h"

#include <utility>

#include "platform/core/Engine.h"

namespace eng {

Services* services(Engine& engine) { return engine.attachments().get<Services>(); }

void set_services(Engine& engine, std::shared_ptr<Services> providers) {
  engine.attachments().set<Services>(std::move(providers));
}

}  // namespace eng

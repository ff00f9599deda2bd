// WorldClasses: registration of the scrolling world, the power-up timers, the
// magnet and the spawner.
#pragma once

namespace eng {
class Registry;
}

void register_world_classes(eng::Registry& registry);

// Registers the services' scene classes (the ad mediation and the
// game-services wrapper) so that scene files can name them.
#pragma once

namespace eng {
class Registry;
}

void register_services_classes(eng::Registry& registry);

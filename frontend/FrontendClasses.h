// Registers the front end's classes (home screen, help, loading screens,
// slideshow, upgrade shop) under the names the scene files use.
#pragma once

namespace eng {
class Registry;
}

void register_frontend_classes(eng::Registry& registry);

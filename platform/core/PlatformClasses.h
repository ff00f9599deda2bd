// Registers the platform's own components (sprites, widgets, physics, audio...)
// under the class names that scene files use.
#pragma once

namespace eng {
class Registry;
void register_platform_classes(Registry& registry);
}  // namespace eng

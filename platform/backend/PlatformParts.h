// PlatformParts: the engine's parts on the desktop and in headless runs: the
// settings store in the data folder, a Box2D world per scene, presses routed to
// the scene's buttons, and the platform's own components (sprites, widgets,
// physics, audio...) under the class names that scene files use.
#pragma once

#include "platform/core/EngineParts.h"

namespace eng {

const EngineParts& platform_parts();
// The same parts with the settings kept in memory only (MemorySettings): a
// session that saves nothing, such as a ride replayed on the server.
const EngineParts& replay_parts();

}  // namespace eng

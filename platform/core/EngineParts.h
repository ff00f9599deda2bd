// EngineParts: what an engine is built from beyond core: the saved settings,
// each scene's physics world, the routing of presses and the classes the
// platform gives scene files. A backend hands its table to the Engine
// constructor (platform/backend/PlatformParts.h has the desktop's), so core
// itself uses nothing else of the tree.
#pragma once

#include <filesystem>
#include <memory>

namespace eng {

class InputRouter;
class Log;
class Registry;
class Scene;
class ScenePhysics;
class Settings;

struct EngineParts {
  std::unique_ptr<Settings> (*make_settings)(const std::filesystem::path& data_dir, Log& log) = nullptr;
  std::unique_ptr<ScenePhysics> (*make_physics)(Scene& scene) = nullptr;
  std::unique_ptr<InputRouter> (*make_input_router)() = nullptr;
  void (*register_classes)(Registry& registry) = nullptr;
};

}  // namespace eng

// SceneLoader: reads a scene file into a scene.
//
//   { "objects":   [ OBJECT, ... ],
//     "templates": [ OBJECT, ... ] }
//   OBJECT = { "name": "Rider", "tag": "Player", "active": true, "persistent": false,
//              "position": [x, y], "rotation": 0,
//              "components": [ { "class": "Sprite", "picture": "rider.svg", ... } ],
//              "children": [ OBJECT, ... ] }
//
// Component entries name a registered class and its scene values; references
// name objects of the same file. Templates stay inactive. A file with broken
// JSON, an unknown class or field, a reference to no object or a wrongly
// typed value is refused with one message naming file, object and field.
#pragma once

#include <filesystem>
#include <string>

namespace eng {

class Engine;
class Scene;

// Returns an error message, or an empty string when the scene loaded.
std::string load_scene_file(Engine& engine, Scene& scene, const std::filesystem::path& file);

}  // namespace eng

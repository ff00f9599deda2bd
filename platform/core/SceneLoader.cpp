/*
 * Turns a JSON scene file into live objects in two passes. The first walks "objects" and then
 * "templates", creating each object, then its components, then its children, while references to
 * other objects are queued in the shared load context. The second resolves the queue once the last
 * object exists. A failure travels up as text and the first one ends the load; objects created
 * before it stay in the scene, since nothing here removes them.
 */
#include "platform/core/SceneLoader.h"

#include "platform/core/ClassBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/InputLimits.h"
#include "platform/core/JsonText.h"

namespace eng {
namespace {

// State of one load, shared by the recursive calls. deferred_where runs parallel to
// context.deferred: entry i of one labels entry i of the other, so both must grow together.
struct Loader {
  Engine& engine;
  Scene& scene;
  std::string file;
  LoadContext context;
  // Who each deferred reference belongs to, for messages.
  std::vector<std::string> deferred_where;
  // Children nest at most this deep: the loader and the scene recurse per level.
  static constexpr int max_depth = 64;
  // Level of the object being loaded, 0 for a top-level one. It is not restored when a child
  // fails, which is harmless because the error abandons the whole load.
  int depth = 0;

  std::string where(const std::string& object) const { return file + ": object \"" + object + "\""; }

  std::string load_object(const json& j, GameObject* parent, bool is_template) {
    if (!j.is_object()) return file + ": an object entry is not a JSON object";
    if (!j.contains("name") || !j["name"].is_string()) return file + ": an object has no \"name\"";
    const std::string name = j["name"].get<std::string>();
    // Field names are checked before the object is created, so a misspelt field is refused by name
    // instead of being silently ignored.
    for (const auto& [key, value] : j.items()) {
      static const char* known[] = {"name",     "tag",      "active",     "persistent",
                                    "position", "rotation", "components", "children"};
      bool ok = false;
      for (const char* k : known) ok = ok || key == k;
      if (!ok) return where(name) + ", field \"" + key + "\": unknown field";
    }
    std::string tag = "Untagged";
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) return where(name) + ", field \"tag\": expected a text";
      tag = j["tag"].get<std::string>();
    }
    GameObject& o = scene.create_object(name, tag, parent);
    o.mark_from_file();
    if (is_template && !parent) o.mark_template();
    // Only the root of a template is forced inactive, even when the file says "active": true.
    // Objects below it keep their own flag, which is true by default.
    bool active = !(is_template && !parent);
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) return where(name) + ", field \"active\": expected true or false";
      active = j["active"].get<bool>() && !(is_template && !parent);
    }
    o.set_active_initial(active);
    if (j.contains("persistent")) {
      if (!j["persistent"].is_boolean()) return where(name) + ", field \"persistent\": expected true or false";
      if (j["persistent"].get<bool>()) o.set_persistent();
    }
    if (j.contains("position")) {
      Vec3 p;
      if (auto err = FieldType<Vec3>::load(p, j["position"], context); !err.empty())
        return where(name) + ", field \"position\": " + err;
      o.set_local_position(p);
    }
    if (j.contains("rotation")) {
      if (!j["rotation"].is_number()) return where(name) + ", field \"rotation\": expected a number";
      // The range is tested on the double, before the value is narrowed to float.
      if (!within(j["rotation"].get<double>(), field_limit))
        return where(name) + ", field \"rotation\": " + j["rotation"].dump() + " is out of range";
      o.set_local_rotation(j["rotation"].get<float>());
    }
    if (j.contains("components")) {
      if (!j["components"].is_array()) return where(name) + ", field \"components\": expected an array";
      for (const auto& cj : j["components"]) {
        if (!cj.is_object() || !cj.contains("class") || !cj["class"].is_string())
          return where(name) + ": a component has no \"class\"";
        const std::string cls = cj["class"].get<std::string>();
        const ClassDef* def = engine.registry().find(cls);
        if (!def) return where(name) + ", class \"" + cls + "\": unknown class";
        Component& c = o.add(def->create(), *def);
        const std::size_t before = context.deferred.size();
        if (auto err = load_fields(def->fields, &c, cj, context, "class"); !err.empty())
          return where(name) + ", class \"" + cls + "\", " + err;
        // One component can queue several references, and each needs its own label. With 3 queued
        // before and 2 added by this component, indexes 3 and 4 both get this object and class.
        for (std::size_t i = before; i < context.deferred.size(); ++i)
          deferred_where.push_back(where(name) + ", class \"" + cls + "\"");
      }
    }
    if (j.contains("children")) {
      if (!j["children"].is_array()) return where(name) + ", field \"children\": expected an array";
      // Top-level objects are at level 0, so an object at level 64 still loads but may not have a
      // "children" field, not even an empty array.
      if (depth == max_depth)
        return where(name) + ", field \"children\": nested deeper than " + std::to_string(max_depth) + " levels";
      ++depth;
      for (const auto& child : j["children"])
        if (auto err = load_object(child, &o, is_template); !err.empty()) return err;
      --depth;
    }
    return {};
  }
};

}  // namespace

std::string load_scene_file(Engine& engine, Scene& scene, const std::filesystem::path& path) {
  const std::string file = path.string();
  std::string text;
  if (const int err = read_regular_file(path, text, max_json_file_size); err != 0)
    return file + ": cannot open the scene file (" + read_error_text(err, max_json_file_size) + ")";
  json doc;
  if (std::string why = parse_json_text(text, doc); !why.empty()) return file + ": " + why;
  if (!doc.is_object()) return file + ": the scene file is not a JSON object";
  for (const auto& [key, value] : doc.items())
    if (key != "objects" && key != "templates") return file + ": field \"" + key + "\": unknown field";

  Loader loader{engine, scene, file, LoadContext{engine.resources(), nullptr, {}}, {}};
  loader.context.find_object = [&scene](const std::string& n) { return scene.find(n); };
  for (const char* list : {"objects", "templates"}) {
    // Both lists are optional: a file holding just {} adds nothing and succeeds.
    if (!doc.contains(list)) continue;
    if (!doc[list].is_array()) return file + ": field \"" + std::string(list) + "\": expected an array";
    for (const auto& oj : doc[list])
      if (auto err = loader.load_object(oj, nullptr, std::string(list) == "templates"); !err.empty()) return err;
  }
  // Must follow both lists, so that a reference can name an object that stands further down in the
  // file. The label gives file, object and class, and d.where adds the place within them.
  for (std::size_t i = 0; i < loader.context.deferred.size(); ++i) {
    auto& d = loader.context.deferred[i];
    if (auto err = d.resolve(); !err.empty()) return loader.deferred_where[i] + ", " + d.where + ": " + err;
  }
  return {};
}

}  // namespace eng

/*
 * Collects engine, scene and provider state into one ordered JSON object, and picks single values
 * out of such an object by path. Sections filled from the scene start as empty containers, so with
 * no scene loaded they are still present. The providers' entries are merged in last, at the top
 * level. Lookup works on a finished dump and needs no engine.
 */
#include "platform/headless/Dump.h"

#include <charconv>
#include <map>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/Settings.h"
#include "platform/render/TextLabel.h"
#include "platform/services/ServicesAutomation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonRouter.h"

namespace eng {

using nlohmann::ordered_json;

ordered_json make_dump(Engine& engine, bool consume) {
  ordered_json d;
  Scene* scene = engine.scene();
  d["scene"] = scene ? scene->name() : "";
  d["frame"] = engine.time().frame();
  d["time"] = engine.time().now();
  d["time_scale"] = engine.time().scale();
  // Built as a sorted map and moved in whole: inserting key by key into the
  // ordered object would search it each time, quadratic in the number of keys.
  nlohmann::json::object_t settings;
  // The snapshot arrives in key order, so the end is the right hint for each insertion and no
  // search is needed.
  for (auto& [k, v] : engine.settings().snapshot()) settings.emplace_hint(settings.end(), std::move(k), v);
  d["settings"] = nlohmann::json(std::move(settings));

  std::map<std::string, int> tags;
  ordered_json state = ordered_json::object();
  ordered_json objects = ordered_json::object();
  ordered_json buttons = ordered_json::array();
  if (scene) {
    for (const auto& o : scene->objects())
      if (!o->destroyed() && o->active_in_hierarchy()) ++tags[o->tag()];
    for (const auto& def : engine.registry().classes()) {
      if (!def->instance) continue;
      Component* c = def->instance();
      // An instance may belong to a scene other than the current one; its fields would not
      // describe this dump's scene.
      if (!c || &c->scene() != scene) continue;
      ordered_json fields = ordered_json::object();
      fields["instance"] = describe_object(&c->object());
      for (const auto& f : def->fields) fields[f.name] = f.dump(c);
      state[def->name] = fields;
    }
    for (const auto& o : scene->objects()) {
      if (!o->from_file() || o->destroyed()) continue;
      const Vec3 p = o->position();
      ordered_json e{{"tag", o->tag()}, {"active", o->active_in_hierarchy()}, {"x", p.x}, {"y", p.y}};
      if (const auto* t = o->get<TextLabel>()) e["text"] = t->text;
      // Objects are keyed by name, so when two share one, the later in scene order replaces the
      // earlier.
      objects[o->name()] = e;
    }
    for (Button* b : ButtonRouter::active_buttons(engine))
      buttons.push_back({{"action", b->on_click.text}, {"object", b->object().name()}});
  }
  ordered_json tag_counts = ordered_json::object();
  for (const auto& [t, n] : tags) tag_counts[t] = n;
  d["tags"] = tag_counts;
  d["state"] = state;
  d["objects"] = objects;
  d["buttons"] = buttons;
  const InputRouter* router = engine.input_router();
  const std::string focus = router ? router->focused_action() : std::string();
  // No router and no focused action both give null, not an empty string.
  d["focus"] = focus.empty() ? ordered_json() : ordered_json(focus);
  d["live_objects"] = scene ? scene->live_objects() : 0;
  if (consume) {
    d["sounds"] = engine.take_sounds();
    ordered_json log = ordered_json::array();
    for (const auto& l : engine.log().take_new()) log.push_back(l.text);
    d["log"] = log;
  }
  // Kept in a named variable because items() refers to the object it iterates and does not extend
  // a temporary's life.
  const ordered_json providers = services_dump(engine);
  for (const auto& [k, v] : providers.items()) d[k] = v;
  return d;
}

// Walks by pointer and copies just the value found. "buttons.0.action" goes from object to array
// entry 0 to its field. An empty path has no parts and returns the whole dump.
ordered_json dump_path(const ordered_json& dump, const std::string& path) {
  const ordered_json* at = &dump;
  std::istringstream parts(path);
  for (std::string part; std::getline(parts, part, '.');) {
    if (at->is_object()) {
      auto it = at->find(part);
      if (it == at->end()) return nullptr;
      at = &*it;
    } else if (at->is_array()) {
      std::size_t i = 0;
      auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), i);
      // The whole part must be an index below the size: "1x" stops early at the x, "-1" does not
      // parse as unsigned.
      if (ec != std::errc() || p != part.data() + part.size() || i >= at->size()) return nullptr;
      at = &(*at)[i];
    } else {
      return nullptr;
    }
  }
  return *at;
}

}  // namespace eng

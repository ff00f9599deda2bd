#include "platform/headless/Recording.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Engine.h"

namespace eng {

void Recording::attach(Engine& engine) {
  engine.input().observer = [this, &engine](Input::Press p, Vec2 point) {
    RecordedEvent e;
    // A press queued now goes into the next frame.
    e.frame = engine.time().frame() + 1;
    e.kind = p == Input::Press::fire1 ? "tap" : p == Input::Press::back ? "back" : "pointer";
    e.point = point;
    events.push_back(e);
  };
}

void Recording::detach(Engine& engine) { engine.input().observer = nullptr; }

void Recording::note_command(Engine& engine, const std::string& line) {
  RecordedEvent e;
  e.frame = engine.time().frame() + 1;
  e.kind = "command";
  e.line = line;
  events.push_back(e);
}

bool Recording::save(const std::filesystem::path& file, std::string& error) const {
  nlohmann::ordered_json j;
  j["seed"] = seed;
  j["scene"] = scene;
  nlohmann::ordered_json s = nlohmann::ordered_json::object();
  for (const auto& [k, v] : settings) s[k] = v;
  j["settings"] = s;
  nlohmann::ordered_json ev = nlohmann::ordered_json::array();
  for (const auto& e : events) {
    nlohmann::ordered_json x{{"frame", e.frame}, {"kind", e.kind}};
    if (e.kind == "pointer") {
      x["x"] = e.point.x;
      x["y"] = e.point.y;
    }
    if (e.kind == "command") x["line"] = e.line;
    ev.push_back(x);
  }
  j["events"] = ev;
  j["end_frame"] = end_frame;
  std::ofstream out(file);
  out << j.dump(1) << "\n";
  if (!out) {
    error = "cannot write the recording \"" + file.string() + "\"";
    return false;
  }
  return true;
}

bool Recording::load(const std::filesystem::path& file, Recording& out, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot read the recording \"" + file.string() + "\"";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  const auto j = nlohmann::json::parse(text.str(), nullptr, false);
  auto bad = [&](const std::string& why) {
    error = file.string() + ": " + why;
    return false;
  };
  if (j.is_discarded() || !j.is_object()) return bad("not a recording (invalid JSON)");
  if (!j.contains("seed") || !j["seed"].is_number_unsigned()) return bad("\"seed\" must be a whole number");
  if (!j.contains("scene") || !j["scene"].is_string()) return bad("\"scene\" must be a text");
  if (!j.contains("end_frame") || !j["end_frame"].is_number_integer()) return bad("\"end_frame\" must be a whole number");
  out = Recording{};
  out.seed = j["seed"].get<std::uint64_t>();
  out.scene = j["scene"].get<std::string>();
  out.end_frame = j["end_frame"].get<std::int64_t>();
  if (j.contains("settings")) {
    if (!j["settings"].is_object()) return bad("\"settings\" must be an object");
    for (const auto& [k, v] : j["settings"].items()) {
      if (!v.is_number_integer()) return bad("setting \"" + k + "\" must be a whole number");
      const auto n = v.get<std::int64_t>();
      if (n < INT32_MIN || n > INT32_MAX) return bad("setting \"" + k + "\" is outside the 32-bit range");
      out.settings.emplace_back(k, static_cast<std::int32_t>(n));
    }
  }
  if (j.contains("events")) {
    if (!j["events"].is_array()) return bad("\"events\" must be an array");
    std::int64_t last = 0;
    for (const auto& e : j["events"]) {
      if (!e.is_object() || !e.contains("frame") || !e["frame"].is_number_integer() || !e.contains("kind") ||
          !e["kind"].is_string())
        return bad("an event needs \"frame\" and \"kind\"");
      RecordedEvent r;
      r.frame = e["frame"].get<std::int64_t>();
      r.kind = e["kind"].get<std::string>();
      if (r.frame < last) return bad("events are not in frame order");
      last = r.frame;
      if (r.kind == "pointer") {
        if (!e.contains("x") || !e["x"].is_number() || !e.contains("y") || !e["y"].is_number())
          return bad("a pointer event needs \"x\" and \"y\"");
        r.point = {e["x"].get<float>(), e["y"].get<float>()};
      } else if (r.kind == "command") {
        if (!e.contains("line") || !e["line"].is_string()) return bad("a command event needs \"line\"");
        r.line = e["line"].get<std::string>();
      } else if (r.kind != "tap" && r.kind != "back") {
        return bad("unknown event kind \"" + r.kind + "\"");
      }
      out.events.push_back(std::move(r));
    }
  }
  return true;
}

}  // namespace eng

/*
 * Keeps the inputs of a session as a list of events and turns them into JSON. begin must run
 * first: it clears the list and sets the frame from which note_press and note_command count.
 * to_json changes nothing, so more inputs can be noted after it.
 */
#include "platform/core/RideRecording.h"

namespace eng {
namespace {
// Room for the inputs of a long session (a tap every second for over an
// hour), so that noting one never reallocates mid-ride.
constexpr std::size_t reserved_events = 4096;
const char* kind_of(Input::Press p) {
  switch (p) {
    case Input::Press::fire1: return "tap";
    case Input::Press::back: return "back";
    case Input::Press::leave: return "leave";
    case Input::Press::pointer: return "pointer";
  }
  return "pointer";
}

}  // namespace

void RideRecording::begin(std::uint64_t first_seed, std::string first_scene,
                          std::vector<std::pair<std::string, std::int32_t>> first_settings, std::int64_t engine_frame) {
  seed = first_seed;
  scene = std::move(first_scene);
  game_version = KC_VERSION;
  settings = std::move(first_settings);
  events.clear();
  // Events beyond this room are still recorded; the vector then grows.
  events.reserve(reserved_events);
  first_frame_ = engine_frame;
}

void RideRecording::note_press(std::int64_t engine_frame, Input::Press press, Vec2 point) {
  RecordedEvent& e = events.emplace_back();
  // With the session begun at engine frame 100, a press queued before the next frame gets 100 + 1
  // - 100 = 1, the first recorded frame.
  e.frame = engine_frame + 1 - first_frame_;
  e.kind = kind_of(press);
  e.point = point;
}

void RideRecording::note_command(std::int64_t engine_frame, std::string line) {
  RecordedEvent& e = events.emplace_back();
  e.frame = engine_frame + 1 - first_frame_;
  e.kind = "command";
  e.line = std::move(line);
}

nlohmann::ordered_json RideRecording::to_json(std::int64_t end_frame) const {
  nlohmann::ordered_json j;
  j["version"] = format_version;
  j["game_version"] = game_version;
  j["seed"] = seed;
  j["scene"] = scene;
  // A plain json object sorts its keys, so the settings come out by name whatever their order in
  // the vector; of a repeated key the last value stays.
  nlohmann::json s = nlohmann::json::object();
  for (const auto& [k, v] : settings) s[k] = v;
  j["settings"] = std::move(s);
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
  j["events"] = std::move(ev);
  j["end_frame"] = end_frame;
  return j;
}

}  // namespace eng

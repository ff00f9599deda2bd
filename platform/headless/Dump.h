// Dump: one JSON snapshot of the running game for tests and tools: scene,
// frame, time, time scale, settings, tag counts, the fields of every class
// with a singleton instance, the scene file's objects, active buttons, sounds
// and log lines since the last dump, and the simulated providers.
#pragma once

#include <nlohmann/json.hpp>

namespace eng {

class Engine;

// With `consume`, the sounds and log lines are taken (the next dump starts
// after them); without, they are left for the next consuming dump.
nlohmann::ordered_json make_dump(Engine& engine, bool consume);

// The value at a dotted path ("state.Coin_Genrator.game_over.active"); array
// entries by index. Null when the path leads nowhere.
nlohmann::ordered_json dump_path(const nlohmann::ordered_json& dump, const std::string& path);

}  // namespace eng

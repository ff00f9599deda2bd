// The sound rule every caller follows: a sound is played only while the stored
// "sound" value is even (sound on); stopping is never gated. The registry is
// looked up at each call: the first active Audiomanager of the current scene.
#pragma once

#include <string>

namespace eng {
class Engine;
}
class Audiomanager;

// The first active Audiomanager of the current scene, or nullptr.
Audiomanager* find_audiomanager(eng::Engine& engine);
// True while the stored "sound" value is even.
bool sound_is_on(eng::Engine& engine);
// Plays `name` under the sound rule (does nothing, registry untouched, when sound is off).
void play_sound(eng::Engine& engine, const std::string& name);
// Stops `name` whatever the sound setting.
void stop_sound(eng::Engine& engine, const std::string& name);

// Audiomanager: the scene's registry of named sounds. When it wakes it gives
// every record an audio source of its own on the registry's object; any class
// can then play, stop, pause, resume, mute or unmute a sound by its name.
// The registry knows nothing of the sound setting: callers apply the sound
// rule (see SoundRule.h) before `play`.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/ClassBuilder.h"

struct Sound {
  std::string name;
  eng::AudioClip clip;
  float volume = 1.0f;
  eng::CRef<eng::AudioSource> source;
  bool loop = false;

  static void reflect(eng::RecordBuilder<Sound>& r) {
    r.field("name", &Sound::name)
        .field("clip", &Sound::clip)
        .field("volume", &Sound::volume)
        .field("source", &Sound::source)
        .field("loop", &Sound::loop);
  }
};

class Audiomanager : public eng::Component {
 public:
  std::vector<Sound> sounds;

  void on_wake() override;

  void play(const std::string& name);
  void stop(const std::string& name);
  void pause(const std::string& name);
  void unPause(const std::string& name);
  void mute(const std::string& name);
  void unmute(const std::string& name);

  static void reflect(eng::ClassBuilder<Audiomanager>& c) { c.field("sounds", &Audiomanager::sounds); }

 private:
  eng::AudioSource* find(const std::string& name);
};

/*
 * Builds one audio source for each listed sound on waking and afterwards finds it by name for
 * every operation. An unknown name, or a call before waking, has no source and is ignored.
 */
#include "sound/Audiomanager.h"

#include "platform/core/Engine.h"

void Audiomanager::on_wake() {
  for (Sound& s : sounds) {
    auto& source = object().add<eng::AudioSource>();
    source.clip = s.clip;
    source.loop = s.loop;
    source.volume = s.volume;
    source.label = s.name;
    s.source = eng::CRef<eng::AudioSource>(&source);
  }
}

eng::AudioSource* Audiomanager::find(const std::string& name) {
  // The first match wins, so a second sound with the same name cannot be reached.
  for (Sound& s : sounds)
    if (s.name == name) return s.source.get();
  return nullptr;
}

void Audiomanager::play(const std::string& name) {
  if (auto* s = find(name)) s->play();
}
void Audiomanager::stop(const std::string& name) {
  if (auto* s = find(name)) s->stop();
}
void Audiomanager::pause(const std::string& name) {
  if (auto* s = find(name)) s->pause();
}
void Audiomanager::unPause(const std::string& name) {
  if (auto* s = find(name)) s->resume();
}
void Audiomanager::mute(const std::string& name) {
  if (auto* s = find(name)) s->set_volume(0.0f);
}
void Audiomanager::unmute(const std::string& name) {
  if (auto* s = find(name)) s->set_volume(1.0f);
}

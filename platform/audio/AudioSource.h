// AudioSource: plays one clip on a channel of its own: clip, loop flag, volume,
// play from the start (restarting a playing source), stop, pause, resume.
// Every play and stop is also noted for the automation dump under the
// source's label (the sound's name).
#pragma once

#include <string>

#include "platform/core/ClassBuilder.h"
#include "platform/core/Resources.h"

namespace eng {

class AudioSource : public Component {
 public:
  AudioClip clip;
  bool loop = false;
  float volume = 1.0f;
  std::string label;  // the name noted in the dump

  void play();
  void stop();
  void pause();
  void resume();
  void set_volume(float v);
  bool playing() const { return playing_; }

  void on_destroy() override;
  void describe(json& out) const override { out["playing"] = playing_; }

  static void reflect(ClassBuilder<AudioSource>& c) {
    c.field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("label", &AudioSource::label)
        .engine_class();
  }

 private:
  int channel();
  int channel_ = -1;
  bool playing_ = false;
};

}  // namespace eng

/*
 * Passes a component's sound calls to the engine's audio device over a channel opened by the first
 * play that has a clip. Until then stop, pause and resume reach no device, and a volume change is
 * just stored for that play.
 */
#include "platform/audio/AudioSource.h"

#include "platform/core/AudioDevice.h"
#include "platform/core/Engine.h"

namespace eng {

int AudioSource::channel() {
  if (channel_ < 0) channel_ = engine().audio().open_channel();
  return channel_;
}

void AudioSource::play() {
  if (engine().keeps_sound_notes()) engine().note_sound(label.empty() ? clip.name() : label);
  // Follows the calls, not the device: a clip that runs out leaves this true until stop().
  playing_ = true;
  if (clip) engine().audio().play(channel(), clip, loop, volume);
}

void AudioSource::stop() {
  if (engine().keeps_sound_notes()) engine().note_sound("stop:" + (label.empty() ? clip.name() : label));
  playing_ = false;
  if (channel_ >= 0) engine().audio().stop(channel_);
}

void AudioSource::pause() {
  if (channel_ >= 0) engine().audio().pause(channel_);
}

void AudioSource::resume() {
  if (channel_ >= 0) engine().audio().resume(channel_);
}

void AudioSource::set_volume(float v) {
  volume = v;
  if (channel_ >= 0) engine().audio().set_volume(channel_, v);
}

void AudioSource::on_destroy() {
  if (channel_ >= 0) {
    engine().audio().stop(channel_);
    engine().audio().close_channel(channel_);
    channel_ = -1;
  }
}

}  // namespace eng

// AudioDevice: where audio sources play. The SDL2_mixer device plays for real;
// the silent device (tests, headless runs without sound) only keeps state.
#pragma once

#include "platform/core/Resources.h"

namespace eng {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // A channel of its own for one audio source.
  virtual int open_channel() = 0;
  virtual void close_channel(int channel) = 0;
  // Plays the clip from its start (restarting the channel when it plays).
  virtual void play(int channel, const AudioClip& clip, bool loop, float volume) = 0;
  // Decodes the clip now, so that its first play does no more than play it.
  virtual void prepare(const AudioClip&) {}
  virtual void stop(int channel) = 0;
  virtual void pause(int channel) = 0;
  virtual void resume(int channel) = 0;
  virtual void set_volume(int channel, float volume) = 0;
  // Stops everything and closes the device (before exit).
  virtual void shutdown() {}
};

class SilentAudio : public AudioDevice {
 public:
  int open_channel() override { return next_++; }
  void close_channel(int) override {}
  void play(int, const AudioClip&, bool, float) override {}
  void stop(int) override {}
  void pause(int) override {}
  void resume(int) override {}
  void set_volume(int, float) override {}

 private:
  int next_ = 0;
};

}  // namespace eng

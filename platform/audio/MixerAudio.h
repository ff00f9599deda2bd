// MixerAudio: the audio device on SDL2_mixer. Each channel of an audio source
// is one mixer channel (more are allocated as sources open them); clips are
// decoded once and kept in the clip's cache slot. A clip that does not decode
// is reported once and stays silent.
#pragma once

#include <cstdint>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/AudioDevice.h"

struct Mix_Chunk;

namespace eng {

class Log;

class MixerAudio : public AudioDevice {
 public:
  // Opens the sound device (44.1 kHz stereo); nullptr, with one log line, when
  // it cannot be opened (the caller keeps the silent device).
  static std::unique_ptr<MixerAudio> open(Log& log);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  int open_channel() override;
  void close_channel(int channel) override;
  void play(int channel, const AudioClip& clip, bool loop, float volume) override;
  // Decodes a clip whose file is at most `prepare_max_bytes` now (a scene's
  // start), so that its first play only plays.
  void prepare(const AudioClip& clip) override;
  static constexpr std::uintmax_t prepare_max_bytes = 256 * 1024;
  void stop(int channel) override;
  void pause(int channel) override;
  void resume(int channel) override;
  void set_volume(int channel, float volume) override;
  void shutdown() override;

  // Why the WAV file at `path` cannot be played by the mixer as this device
  // opens it (it does not decode, or its format cannot be converted to the
  // device's, such as 255 channels); empty when it can.
  static std::string why_not_playable(const std::string& path);

  // True while the mixer plays (not paused) something on the channel.
  bool playing(int channel) const;

 private:
  explicit MixerAudio(Log& log) : log_(log) {}
  bool usable(int channel) const { return open_ && channel >= 0 && channel < allocated_; }
  // The clip's decoded samples, decoded on first need (null when they do not decode).
  Mix_Chunk* chunk_of(const AudioClip& clip);

  Log& log_;
  bool open_ = false;
  bool started_audio_ = false;  // this device started SDL's audio subsystem
  int allocated_ = 0;
  int next_ = 0;
  std::vector<int> free_;
};

}  // namespace eng

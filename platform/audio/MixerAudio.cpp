/*
 * Plays clips through SDL_mixer, one mixer channel per channel number. A source takes a number
 * from open_channel and passes it to the other calls, whose mixer work is skipped unless the
 * device is open and the number is allocated. Samples are decoded into the clip's cache slot, by
 * prepare for small files or else by the first play, and later plays reuse them. Shutdown closes
 * the mixer but leaves the channel numbers as they are.
 */
#include "platform/audio/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "platform/core/Log.h"

namespace eng {
namespace {

// The format the device opens with; every clip is converted to it.
constexpr int device_rate = 44100;
constexpr Uint16 device_format = AUDIO_S16SYS;
constexpr int device_channels = 2;

// A decoded clip in the clip's cache slot.
struct ChunkCache : BackendCache {
  Mix_Chunk* chunk = nullptr;
  bool failed = false;
  ChunkCache() = default;
  // A copy would free the same chunk twice.
  ChunkCache(const ChunkCache&) = delete;
  ChunkCache& operator=(const ChunkCache&) = delete;
  // Safe after the device closed: the mixer only frees the samples then.
  ~ChunkCache() override {
    if (chunk) Mix_FreeChunk(chunk);
  }
};

// Maps 0..1 onto the mixer's 0..128, so 0.5 gives 64. The clamp also keeps out negatives, which
// Mix_Volume takes as a query, not a change.
int mix_volume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

std::string MixerAudio::why_not_playable(const std::string& path) {
  SDL_AudioSpec format;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV(path.c_str(), &format, &buf, &len)) return std::string("sound does not decode: ") + SDL_GetError();
  SDL_FreeWAV(buf);
  SDL_AudioCVT cvt;
  // Zero means that no conversion is needed, so only a negative result is a failure.
  if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, device_format, device_channels,
                        device_rate) < 0)
    return std::string("sound cannot be played (") + std::to_string(format.channels) + " channels at " +
           std::to_string(format.freq) + " Hz): " + SDL_GetError();
  return {};
}

std::unique_ptr<MixerAudio> MixerAudio::open(Log& log) {
  std::unique_ptr<MixerAudio> device(new MixerAudio(log));
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      log.error(std::string("audio: cannot start SDL audio, playing silently: ") + SDL_GetError());
      return nullptr;
    }
    device->started_audio_ = true;
  }
  if (Mix_OpenAudio(device_rate, device_format, device_channels, 1024) != 0) {
    log.error(std::string("audio: cannot open the sound device, playing silently: ") + Mix_GetError());
    if (device->started_audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Cleared so that the destructor, which runs on this return, does not quit the subsystem a
    // second time.
    device->started_audio_ = false;
    return nullptr;
  }
  device->open_ = true;
  device->allocated_ = Mix_AllocateChannels(16);
  return device;
}

MixerAudio::~MixerAudio() { shutdown(); }

// Each flag is cleared as its part closes, so a second call, such as the destructor's, does
// nothing. The mixer closes before the SDL audio it runs on.
void MixerAudio::shutdown() {
  if (open_) {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    open_ = false;
  }
  if (started_audio_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    started_audio_ = false;
  }
}

int MixerAudio::open_channel() {
  int ch = 0;
  if (!free_.empty()) {
    ch = free_.back();
    free_.pop_back();
  } else {
    ch = next_++;
  }
  // Grows by doubling: channel 16 with 16 allocated asks for max(17, 32) = 32.
  if (open_ && ch >= allocated_) allocated_ = Mix_AllocateChannels(std::max(ch + 1, allocated_ * 2));
  return ch;
}

void MixerAudio::close_channel(int channel) {
  if (channel < 0) return;
  if (usable(channel)) Mix_HaltChannel(channel);
  // A number closed twice is listed once; otherwise two sources could be given the same channel.
  if (std::find(free_.begin(), free_.end(), channel) == free_.end()) free_.push_back(channel);
}

Mix_Chunk* MixerAudio::chunk_of(const AudioClip& clip) {
  if (auto* cache = dynamic_cast<ChunkCache*>(clip.data->cache.get())) return cache->chunk;
  auto fresh = std::make_unique<ChunkCache>();
  // The file is closed here: the mixer leaks it on some decoding failures.
  if (SDL_RWops* rw = SDL_RWFromFile(clip.data->path.c_str(), "rb")) {
    fresh->chunk = Mix_LoadWAV_RW(rw, 0);
    SDL_RWclose(rw);
  }
  if (!fresh->chunk) {
    fresh->failed = true;
    log_.error("audio: cannot decode the sound \"" + clip.data->path.string() + "\": " + Mix_GetError());
  }
  Mix_Chunk* chunk = fresh->chunk;
  // Stored even when the chunk is null, so later calls return at the top without decoding or
  // logging again.
  clip.data->cache = std::move(fresh);
  return chunk;
}

void MixerAudio::prepare(const AudioClip& clip) {
  if (!open_ || !clip) return;
  // Effects are decoded ahead so that their first play only plays; a long
  // clip (the music) waits for its first play: its samples are megabytes
  // that a session with the music off never needs.
  std::error_code err;
  const auto bytes = std::filesystem::file_size(clip.data->path, err);
  if (!err && bytes <= prepare_max_bytes) chunk_of(clip);
}

void MixerAudio::play(int channel, const AudioClip& clip, bool loop, float volume) {
  if (!usable(channel) || !clip) return;
  Mix_Chunk* chunk = chunk_of(clip);
  // Leaving before the halt lets the channel's current sound run on when the new clip does not
  // decode.
  if (!chunk) return;
  Mix_HaltChannel(channel);
  Mix_Volume(channel, mix_volume(volume));
  Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
}

void MixerAudio::stop(int channel) {
  if (usable(channel)) Mix_HaltChannel(channel);
}

void MixerAudio::pause(int channel) {
  if (usable(channel)) Mix_Pause(channel);
}

void MixerAudio::resume(int channel) {
  if (usable(channel)) Mix_Resume(channel);
}

void MixerAudio::set_volume(int channel, float volume) {
  if (usable(channel)) Mix_Volume(channel, mix_volume(volume));
}

bool MixerAudio::playing(int channel) const {
  // Mix_Playing also counts paused channels, hence the second test.
  return usable(channel) && Mix_Playing(channel) != 0 && Mix_Paused(channel) == 0;
}

}  // namespace eng

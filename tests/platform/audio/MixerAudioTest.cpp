// The SDL2_mixer device under the dummy audio driver: play, pause, resume,
// stop, more channels than first allocated, and a clip that does not decode.
#include <SDL.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/MixerAudio.h"
#include "tests/support/RenderTestContent.h"

namespace test {
namespace {

// A mono 16-bit WAV of `samples` samples of a square wave.
void write_wav(const std::filesystem::path& file, int samples) {
  std::vector<std::int16_t> data(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) data[static_cast<std::size_t>(i)] = (i / 50) % 2 ? 8000 : -8000;
  const std::uint32_t bytes = static_cast<std::uint32_t>(samples * 2);
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(22050);
  u32(22050 * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(data.data()), bytes);
}

}  // namespace

TEST(MixerAudio, PlaysPausesAndStopsUnderTheDummyDriver) {
  test::RenderTestContent t;
  write_wav(t.content() / "sounds" / "beep.wav", 22050);
  t.write("sounds/bad.wav", "not a sound");
  auto& engine = t.engine();
  auto audio = eng::MixerAudio::open(engine.log());
  ASSERT_NE(audio, nullptr);
  const eng::AudioClip beep = engine.resources().clip("beep.wav");
  const eng::AudioClip bad = engine.resources().clip("bad.wav");
  ASSERT_TRUE(beep);

  std::vector<int> channels;
  for (int i = 0; i < 20; ++i) channels.push_back(audio->open_channel());
  const int ch = channels.back();  // beyond the first allocation
  audio->play(ch, beep, true, 0.5f);
  EXPECT_TRUE(audio->playing(ch));
  audio->pause(ch);
  EXPECT_FALSE(audio->playing(ch));
  audio->resume(ch);
  EXPECT_TRUE(audio->playing(ch));
  audio->set_volume(ch, 2.0f);         // clamped
  audio->play(ch, beep, false, 1.0f);  // restarts
  EXPECT_TRUE(audio->playing(ch));
  audio->stop(ch);
  EXPECT_FALSE(audio->playing(ch));

  // A closed channel is handed out again.
  audio->close_channel(channels[3]);
  EXPECT_EQ(audio->open_channel(), channels[3]);

  audio->play(channels[0], bad, false, 1.0f);
  audio->play(channels[0], bad, false, 1.0f);
  EXPECT_FALSE(audio->playing(channels[0]));
  int lines = 0;
  for (const auto& l : engine.log().all()) lines += l.text.find("bad.wav") != std::string::npos;
  EXPECT_EQ(lines, 1);

  audio->play(channels[1], beep, true, 1.0f);
  audio->shutdown();
  EXPECT_FALSE(audio->playing(channels[1]));
  audio->play(channels[1], beep, true, 1.0f);  // after shutdown: nothing, no crash
}

// A scene's sounds are decoded when it starts (or when the device comes after
// it), not at their first play; one that does not decode is still reported once.
TEST(MixerAudio, ASceneStartDecodesItsSoundsBeforeTheirFirstPlay) {
  for (const bool device_first : {true, false}) {
    test::RenderTestContent t;
    write_wav(t.content() / "sounds" / "beep.wav", 2205);
    // Longer than a scene's start decodes (the music): decoded at its first play.
    write_wav(t.content() / "sounds" / "long.wav", static_cast<int>(eng::MixerAudio::prepare_max_bytes));
    t.write("sounds/bad.wav", "not a sound");
    t.write("scenes/s.json", R"({"objects": [{"name": "A", "components": [
        {"class": "AudioSource", "clip": "beep.wav"}, {"class": "AudioSource", "clip": "bad.wav"},
        {"class": "AudioSource", "clip": "long.wav"}]}]})");
    auto& engine = t.engine();
    auto audio = eng::MixerAudio::open(engine.log());
    ASSERT_NE(audio, nullptr);
    eng::MixerAudio* device = audio.get();
    if (device_first) engine.set_audio(std::move(audio));
    t.start("s");
    if (!device_first) engine.set_audio(std::move(audio));
    const eng::AudioClip beep = engine.resources().clip("beep.wav");
    const eng::AudioClip bad = engine.resources().clip("bad.wav");
    EXPECT_NE(beep.data->cache, nullptr) << device_first;
    EXPECT_NE(bad.data->cache, nullptr) << device_first;
    const eng::AudioClip long_clip = engine.resources().clip("long.wav");
    EXPECT_EQ(long_clip.data->cache, nullptr) << device_first;
    const int ch = device->open_channel();
    device->play(ch, beep, false, 1.0f);
    EXPECT_TRUE(device->playing(ch));
    const int other = device->open_channel();
    device->play(other, bad, false, 1.0f);
    EXPECT_FALSE(device->playing(other));
    const int music = device->open_channel();
    device->play(music, long_clip, false, 1.0f);
    EXPECT_TRUE(device->playing(music)) << device_first;
    int lines = 0;
    for (const auto& l : engine.log().all()) lines += l.text.find("bad.wav") != std::string::npos;
    EXPECT_EQ(lines, 1) << device_first;
  }
}

}  // namespace test

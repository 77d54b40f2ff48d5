// PlayMusic through SDL audio: heard for real through SDL's disk driver, and silent where there
// is no audio device. Each case runs in a process of its own (audio starts once per process).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/runtime/app/app.h"
#include "tests/kit/pictures.h"

namespace {

// A mono 16-bit 22050 Hz WAV of a fading tone.
std::string Samples(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    const double v = std::sin(i * 0.09) * 12000.0 * (1.0 - static_cast<double>(i) / n);
    kittest::PutLe(s, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)), 2);
  }
  return s;
}
rt::Bytes Wav(const std::string& samples) {
  std::string s = "RIFF";
  kittest::PutLe(s, static_cast<std::uint32_t>(36 + samples.size()), 4);
  s += "WAVEfmt ";
  kittest::PutLe(s, 16, 4);
  kittest::PutLe(s, 1, 2);      // PCM
  kittest::PutLe(s, 1, 2);      // mono
  kittest::PutLe(s, 22050, 4);
  kittest::PutLe(s, 44100, 4);  // bytes a second
  kittest::PutLe(s, 2, 2);
  kittest::PutLe(s, 16, 2);
  s += "data";
  kittest::PutLe(s, static_cast<std::uint32_t>(samples.size()), 4);
  return rt::Bytes(s + samples);
}

class Sound : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Sound, DiskDriverReceivesTheExactSamples) {
  const std::string samples = Samples(24593);
  const rt::Bytes wav = Wav(samples);
  // The child process runs this body again: the file's name must not depend on the process.
  const std::string out = KIT_ARTEFACTS "/kit-sound-heard.raw";
  if (!::testing::internal::InDeathTestChild()) std::filesystem::remove(out);
  EXPECT_EXIT(
      {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = rt::PlayMusic(wav);
        const bool returnedAtOnce = std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // 1.12 s of sound
        SDL_Quit();  // closes the device and its file
        std::_Exit(ok && returnedAtOnce ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
  std::ifstream in(out, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_NE(s.str().find(samples), std::string::npos) << "received " << s.str().size() << " bytes";
}

TEST_F(Sound, NoAudioDevicePlaysNothingAndSaysNothing) {
  const rt::Bytes wav = Wav(Samples(1000));
  EXPECT_EXIT(
      {
        // ALSA's default device fails to open without a sound card, as on these machines.
        ::setenv("SDL_AUDIODRIVER", "alsa", 1);
        ::setenv("AUDIODEV", "kit-test-no-such-device", 1);
        const bool first = rt::PlayMusic(wav);
        const bool second = rt::PlayMusic(wav);
        std::_Exit(first || second ? 3 : 0);
      },
      ::testing::ExitedWithCode(0), "^$");
}

TEST_F(Sound, BytesThatAreNoWavPlayNothing) {
  EXPECT_EXIT(
      {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        const bool empty = rt::PlayMusic(rt::Bytes());
        const bool text = rt::PlayMusic(rt::Bytes(std::string("RIFF....WAVEjunk")));
        std::_Exit(empty || text ? 3 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

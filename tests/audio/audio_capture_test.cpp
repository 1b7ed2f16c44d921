#include "audio/audio_capture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "audio/audio_input.hpp"
#include "audio/level_meter.hpp"
#include "audio/sound_devices.hpp"
#include "support/polling.hpp"
#include "support/scratch_test.hpp"
#include "support/sound_analysis.hpp"
#include "support/sound_server.hpp"
#include "sim_server.hpp"
#include "sim_sound.hpp"

namespace ondalink::audio {
namespace {

using namespace std::chrono_literals;
using test_support::SoundServer;

TEST(RadioDevice, IsTheCardThatRecordsWithUsbAudioCodecInItsName) {
  const std::vector<SoundDevice> desktop = {
      {"HDA Intel PCH: ALC283 Analog (hw:0,0)", 2, 2, 44100},
      {"USB Audio CODEC: - (hw:1,0)", 2, 2, 48000},
      {"pulse", 32, 32, 44100},
  };
  EXPECT_EQ(radio_device(desktop), "USB Audio CODEC: - (hw:1,0)");
  EXPECT_EQ(radio_device({{"USB Audio CODEC: - (hw:1,0)", 0, 2, 48000}}), std::nullopt) << "it cannot record";
  EXPECT_EQ(radio_device({desktop[0], desktop[2]}), std::nullopt);
}

// The radio's card as a desktop has it: behind a sound server, reached through ALSA's
// "pulse" device.
class AudioCaptureTest : public test_support::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    if (HasFatalFailure()) return;
    auto server = SoundServer::start(scratch_->path());
    if (!server && server.error().program_missing) GTEST_SKIP() << server.error().message;
    ASSERT_TRUE(server) << server.error().message;
    server_.emplace(std::move(*server));
    setenv("PULSE_SERVER", server_->server_address().c_str(), 1);
  }

  std::optional<SoundServer> server_;
};

TEST_F(AudioCaptureTest, TheDeviceListReachesTheSoundServer) {
  const auto devices = list_sound_devices();
  ASSERT_TRUE(devices);
  const bool pulse = std::any_of(devices->begin(), devices->end(),
                                 [](const SoundDevice& d) { return d.name == "pulse" && d.inputs > 0; });
  EXPECT_TRUE(pulse);
}

// Reads what comes, block by block, for `duration`.
std::vector<float> read_for(AudioCapture& capture, std::chrono::milliseconds duration) {
  std::vector<float> heard;
  const auto until = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < until) {
    std::span<const float> block;
    const AudioCapture::Read read = capture.read_block(block);
    if (read == AudioCapture::Read::Failed) break;
    if (read == AudioCapture::Read::Block) {
      heard.insert(heard.end(), block.begin(), block.end());
    } else {
      std::this_thread::sleep_for(5ms);
    }
  }
  return heard;
}

TEST_F(AudioCaptureTest, RecordsTheRadiosSoundAsItComes) {
  auto opened = AudioCapture::open("pulse", SoundServer::kSourceRate);
  auto* capture = std::get_if<std::unique_ptr<AudioCapture>>(&opened);
  ASSERT_TRUE(capture) << std::get<CaptureError>(opened).detail;

  std::thread tone([&] { test_support::play_tone(server_->source_pipe(), 1000.0, 0.5, 1500ms); });
  const std::vector<float> heard = read_for(**capture, 1400ms);
  tone.join();
  ASSERT_GE(heard.size(), static_cast<std::size_t>(SoundServer::kSourceRate));
  // The last half second: the tone's level, and its pitch from its zero crossings.
  const std::span<const float> tail = std::span(heard).last(SoundServer::kSourceRate / 2);
  EXPECT_NEAR(peak_dbfs(tail), -6.02, 0.5);
  EXPECT_NEAR(test_support::zero_crossing_pitch_hz(tail, SoundServer::kSourceRate), 1000.0, 10.0);
}

// The virtual radio's receiver through the sound server, as the program will hear it:
// tuned to a broadcast in AM, that broadcast's own tone; retuned, the other's.
TEST_F(AudioCaptureTest, TheVirtualRadiosSoundFollowsItsTuning) {
  std::string error;
  sim::SimServer::Options options;
  options.sound_pipe = server_->source_pipe().string();
  auto radio = sim::SimServer::start(options, error);
  ASSERT_TRUE(radio) << error;
  AudioInput input("pulse", SoundServer::kSourceRate);
  auto ring_owner = std::make_shared<SampleRing>(4 * SoundServer::kSourceRate);
  SampleRing& ring = *ring_owner;
  input.add_tap(ring_owner);

  struct Tuning {
    std::uint64_t hz;
    Mode mode;
    double pitch_hz;
  };
  // A broadcast on 9 580 kHz: its tone in AM; 1 kHz below it in USB, its carrier's beat.
  for (const Tuning& tuning : {Tuning{9'580'000, Mode::Am, sim::SimSound::station_pitch_hz(9'580'000)},
                               Tuning{9'579'000, Mode::Usb, 1'000.0}}) {
    const std::uint64_t hz = tuning.hz;
    radio->tune(hz);
    radio->change_mode(tuning.mode, 1);
    std::this_thread::sleep_for(300ms);  // what was on its way before the retune
    std::vector<float> before(ring.available());
    ring.read(before);
    const bool heard = test_support::poll_until(5s, [&] { return ring.available() >= SoundServer::kSourceRate / 2; });
    ASSERT_TRUE(heard) << "no sound from the virtual radio";
    std::vector<float> samples(SoundServer::kSourceRate / 2);
    ring.read(samples);
    EXPECT_NEAR(test_support::zero_crossing_pitch_hz(samples, SoundServer::kSourceRate), tuning.pitch_hz, 10.0) << hz;
    EXPECT_GT(peak_dbfs(samples), -12.0f) << hz;
  }
}

// The input as the program keeps it: running on its own thread, its level, and a tap
// that gets every sample (as a recording will).
TEST_F(AudioCaptureTest, TheInputRunsOnItsOwnThreadWithItsLevelAndItsTaps) {
  AudioInput input("pulse", SoundServer::kSourceRate);
  ASSERT_TRUE(test_support::poll_until(10s, [&] { return input.status().state == InputStatus::State::Running; }))
      << static_cast<int>(input.status().state) << " " << input.status().detail;
  EXPECT_EQ(input.status().device, "pulse");
  auto tap = std::make_shared<SampleRing>(4 * SoundServer::kSourceRate);
  input.add_tap(tap);
  std::thread tone([&] { test_support::play_tone(server_->source_pipe(), 1000.0, 0.5, 1500ms); });
  EXPECT_TRUE(test_support::poll_until(5s, [&] { return input.level_dbfs() > -7.0f; })) << input.level_dbfs();
  tone.join();
  input.remove_tap(tap.get());
  std::vector<float> heard(tap->available());
  heard.resize(tap->read(heard));
  ASSERT_GE(heard.size(), static_cast<std::size_t>(SoundServer::kSourceRate));
  const std::span<const float> last = std::span(heard).last(SoundServer::kSourceRate / 2);
  EXPECT_NEAR(test_support::zero_crossing_pitch_hz(last, SoundServer::kSourceRate), 1000.0, 10.0);
}

TEST_F(AudioCaptureTest, AMissingDeviceIsSaidByName) {
  AudioInput named("USB Audio CODEC: - (hw:9,0)", SoundServer::kSourceRate);
  AudioInput radio_card("", SoundServer::kSourceRate);  // none here but the sound server
  const InputStatus named_missing{InputStatus::State::DeviceMissing, "USB Audio CODEC: - (hw:9,0)", ""};
  const InputStatus card_missing{InputStatus::State::DeviceMissing, "USB Audio CODEC", ""};
  EXPECT_TRUE(test_support::poll_until(10s, [&] { return named.status() == named_missing; }));
  EXPECT_TRUE(test_support::poll_until(10s, [&] { return radio_card.status() == card_missing; }));
  EXPECT_EQ(named.level_dbfs(), kSilenceDbfs);
}

// The sound server goes (as when a desktop session restarts it) and comes back: the
// input says the device is missing, and takes it up again by itself.
TEST_F(AudioCaptureTest, ADeviceThatVanishesIsTakenUpAgainWhenItReturns) {
  AudioInput input("pulse", SoundServer::kSourceRate);
  auto running = [&] { return input.status().state == InputStatus::State::Running; };
  ASSERT_TRUE(test_support::poll_until(10s, running));
  server_.reset();
  EXPECT_TRUE(test_support::poll_until(10s, [&] { return input.status().state == InputStatus::State::DeviceMissing; }))
      << static_cast<int>(input.status().state);
  auto again = SoundServer::start(scratch_->path());
  ASSERT_TRUE(again) << again.error().message;
  server_.emplace(std::move(*again));
  EXPECT_TRUE(test_support::poll_until(15s, running)) << static_cast<int>(input.status().state);
}

TEST_F(AudioCaptureTest, ADeviceThatIsNotThereIsSaidByName) {
  const auto opened = AudioCapture::open("USB Audio CODEC: - (hw:9,0)", SoundServer::kSourceRate);
  const auto* error = std::get_if<CaptureError>(&opened);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, CaptureError::Kind::DeviceNotFound);
  EXPECT_EQ(error->detail, "USB Audio CODEC: - (hw:9,0)");
}

}  // namespace
}  // namespace ondalink::audio

#include "audio/audio_capture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "audio/level_meter.hpp"
#include "audio/sound_devices.hpp"
#include "support/polling.hpp"
#include "support/scratch_directory.hpp"
#include "support/sound_server.hpp"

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
class AudioCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scratch = test_support::ScratchDirectory::create();
    ASSERT_TRUE(scratch) << scratch.error().message;
    scratch_.emplace(std::move(*scratch));
    auto server = SoundServer::start(scratch_->path());
    if (!server && server.error().program_missing) GTEST_SKIP() << server.error().message;
    ASSERT_TRUE(server) << server.error().message;
    server_.emplace(std::move(*server));
    setenv("PULSE_SERVER", server_->server_address().c_str(), 1);
  }

  std::optional<test_support::ScratchDirectory> scratch_;
  std::optional<SoundServer> server_;
};

TEST_F(AudioCaptureTest, TheDeviceListReachesTheSoundServer) {
  const auto devices = list_sound_devices();
  ASSERT_TRUE(devices);
  const bool pulse = std::any_of(devices->begin(), devices->end(),
                                 [](const SoundDevice& d) { return d.name == "pulse" && d.inputs > 0; });
  EXPECT_TRUE(pulse);
}

TEST_F(AudioCaptureTest, RecordsTheRadiosSoundAsItComes) {
  SampleRing ring(4 * SoundServer::kSourceRate);
  auto opened = AudioCapture::open("pulse", SoundServer::kSourceRate, ring);
  auto* capture = std::get_if<std::unique_ptr<AudioCapture>>(&opened);
  ASSERT_TRUE(capture) << std::get<CaptureError>(opened).detail;

  ASSERT_TRUE(test_support::play_tone(server_->source_pipe(), 1000.0, 0.5, 1500ms));
  std::vector<float> heard(ring.available());
  heard.resize(ring.read(heard));
  ASSERT_GE(heard.size(), static_cast<std::size_t>(SoundServer::kSourceRate));
  // The last half second: the tone's level, and its pitch from its zero crossings.
  const std::span<const float> tail = std::span(heard).last(SoundServer::kSourceRate / 2);
  EXPECT_NEAR(peak_dbfs(tail), -6.02, 0.5);
  int crossings = 0;
  for (std::size_t i = 1; i < tail.size(); ++i) crossings += (tail[i - 1] < 0.0f) != (tail[i] < 0.0f);
  EXPECT_NEAR(crossings / 2.0 / 0.5, 1000.0, 10.0);
  EXPECT_TRUE((*capture)->running());
  EXPECT_EQ(ring.lost(), 0u);
}

TEST_F(AudioCaptureTest, ADeviceThatIsNotThereIsSaidByName) {
  SampleRing ring(1024);
  const auto opened = AudioCapture::open("USB Audio CODEC: - (hw:9,0)", SoundServer::kSourceRate, ring);
  const auto* error = std::get_if<CaptureError>(&opened);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, CaptureError::Kind::DeviceNotFound);
  EXPECT_EQ(error->detail, "USB Audio CODEC: - (hw:9,0)");
}

}  // namespace
}  // namespace ondalink::audio

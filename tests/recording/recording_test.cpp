/*
 * Checks the format of a cue line and the way of the sound through a Recording. A test writes tone
 * into the ring, the recording takes it out while retunes go to the cue file, and stop() ends it
 * and says whether the recording is whole. The files are then read back from the scratch
 * directory, the sound through libsndfile.
 */
#include "recording/recording.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "support/polling.hpp"
#include "support/scratch_test.hpp"

namespace ondalink::recording {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 48'000;
constexpr std::int64_t k0300Utc = 1'775'444'400;  // 6 April 2026, 03:00 UTC

// Samples are numbered from the start of the recording, so blocks made one after another join
// without a jump in phase.
std::vector<float> tone(std::size_t from, std::size_t count) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    samples[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(from + i) / kRate));
  }
  return samples;
}

// Counts by reading to the end, since a file cut short may not state its true length. Zero also
// stands for a file that cannot be opened.
std::size_t decoded_samples(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return 0;
  std::vector<float> chunk(4096);
  std::size_t total = 0;
  for (sf_count_t read; (read = sf_read_float(file, chunk.data(), 4096)) > 0;) total += static_cast<std::size_t>(read);
  sf_close(file);
  return total;
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CueLine, TimeIntoTheRecordingUtcFrequencyAndMode) {
  EXPECT_EQ(cue_line(k0300Utc, {k0300Utc + 83, 7'100'000, "AM"}), "00:01:23\t2026-04-06T03:01:23Z\t7100000\tAM\n");
  // Hours run on past 24 instead of wrapping into days.
  EXPECT_EQ(cue_line(k0300Utc, {k0300Utc + 25 * 3600, 9'420'000, "USB-D"}),
            "25:00:00\t2026-04-07T04:00:00Z\t9420000\tUSB-D\n");
  // A retune stamped before the start counts as time zero, while its UTC time stays true.
  EXPECT_EQ(cue_line(k0300Utc, {k0300Utc - 5, 9'420'000, "AM"}), "00:00:00\t2026-04-06T02:59:55Z\t9420000\tAM\n");
}

class RecordingTest : public test_support::ScratchTest {
 protected:
  // Null when the file could not be made; the reason held by the variant is dropped.
  std::unique_ptr<SoundFile> create(const std::filesystem::path& path) {
    auto opened = create_sound_file(path, RecordFormat::Opus, kRate, {});
    auto* file = std::get_if<std::unique_ptr<SoundFile>>(&opened);
    return file ? std::move(*file) : nullptr;
  }
};

// The sound device's thread writes while the recording takes, as it will; the
// retunes land in the cue file in order; nothing of the sound is lost.
TEST_F(RecordingTest, TakesTheSoundAsItComesAndNotesEachRetune) {
  const auto sound = scratch_->path() / "r.opus";
  const auto cue = scratch_->path() / "r.txt";
  audio::SampleRing ring(kRate);
  auto file = create(sound);
  ASSERT_TRUE(file);
  Recording recording(ring, kRate, std::move(file), cue, k0300Utc);
  std::thread device([&] {
    // A hundred blocks of 10 ms, one every 2 ms or so: a second of sound in about a fifth of a
    // second.
    for (std::size_t at = 0; at < kRate; at += kRate / 100) {
      ring.write(tone(at, kRate / 100));
      std::this_thread::sleep_for(2ms);
    }
  });
  recording.note_retune({k0300Utc + 1, 7'100'000, "AM"});
  // 61 seconds in, though just one second of sound is recorded: cue times come from the stamps,
  // not from the samples.
  recording.note_retune({k0300Utc + 61, 7'105'000, "USB"});
  // Joined before the stop, so that all 48,000 samples are in the ring when the recording is told
  // to end.
  device.join();
  ASSERT_TRUE(recording.stop());
  EXPECT_TRUE(recording.stop()) << "a second stop says the same";
  EXPECT_EQ(recording.failure(), std::nullopt);
  EXPECT_DOUBLE_EQ(recording.seconds(), 1.0);
  EXPECT_EQ(ring.lost(), 0u);
  EXPECT_NEAR(static_cast<double>(decoded_samples(sound)) / kRate, 1.0, 0.03);
  EXPECT_EQ(file_text(cue), "00:00:01\t2026-04-06T03:00:01Z\t7100000\tAM\n00:01:01\t2026-04-06T03:01:01Z\t7105000\tUSB\n");
}

TEST_F(RecordingTest, WithoutARetuneThereIsNoCueFile) {
  const auto cue = scratch_->path() / "r.txt";
  audio::SampleRing ring(1024);
  Recording recording(ring, kRate, create(scratch_->path() / "r.opus"), cue, k0300Utc);
  ring.write(tone(0, 480));
  EXPECT_TRUE(recording.stop());
  EXPECT_FALSE(std::filesystem::exists(cue));
}

// The disk fills up (a file size limit, in a child process): the recording stops by
// itself and says why, and the file holds what came before.
TEST_F(RecordingTest, AFullDiskStopsItAndSaysWhy) {
  const auto sound = scratch_->path() / "r.opus";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The default action of SIGXFSZ ends the process; with it ignored, a write past the limit
    // fails with EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{32 * 1024, 32 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    audio::SampleRing ring(64 * kRate);
    auto opened = create_sound_file(sound, RecordFormat::Opus, kRate, {});
    auto* file = std::get_if<std::unique_ptr<SoundFile>>(&opened);
    if (!file) _exit(2);
    Recording recording(ring, kRate, std::move(*file), scratch_->path() / "r.txt", k0300Utc);
    for (std::size_t at = 0; at < 60 * kRate; at += kRate) ring.write(tone(at, kRate));
    const bool said = test_support::poll_until(10s, [&] { return recording.failure().has_value(); });
    if (!said) _exit(3);
    // _exit() skips destructors and the exit handlers of the test framework, which are the
    // parent's to run.
    _exit(recording.stop() ? 4 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "2: not created, 3: no failure said, 4: said whole";
  EXPECT_GT(decoded_samples(sound), static_cast<std::size_t>(kRate));
}

}  // namespace
}  // namespace ondalink::recording

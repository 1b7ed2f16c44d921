/*
 * Puts SoundFile through the same tests in Opus, FLAC and WAV: the format is the test parameter,
 * and path() takes the file's extension from it. create_sound_file() yields either the file or a
 * text saying why not. Tone goes in through write(), finish() completes the file, and a separate
 * reader then looks at the result: libsndfile for sound and strings, a small parser for Opus
 * comments. The fixture makes a scratch directory for each test.
 */
#include "recording/sound_file.hpp"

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
#include <string>
#include <vector>

#include "support/scratch_directory.hpp"
#include "support/sound_analysis.hpp"

namespace ondalink::recording {
namespace {

constexpr int kRate = 48'000;

const RecordingTags kTags{9'420'000, "AM", "Voice of Greece", "E", "NAm", "2026-04-06T03:00:00Z", "Ondalink 1.2.3"};

// A 1 kHz tone at half of full scale, in 10 ms blocks, from sample `from` on.
std::vector<float> tone_block(std::size_t from) {
  std::vector<float> block(kRate / 100);
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(from + i) / kRate));
  }
  return block;
}

struct Decoded {
  int rate = 0;
  std::vector<float> samples;
};

// Read back by libsndfile, which decodes all three formats.
std::optional<Decoded> decode(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return std::nullopt;
  // A file cut short does not know its length: read to its end.
  Decoded decoded{info.samplerate, {}};
  // sf_read_float() wants a count divisible by the number of channels, hence the factor.
  std::vector<float> chunk(4096 * static_cast<std::size_t>(std::max(info.channels, 1)));
  for (sf_count_t read; (read = sf_read_float(file, chunk.data(), static_cast<sf_count_t>(chunk.size()))) > 0;) {
    decoded.samples.insert(decoded.samples.end(), chunk.begin(), chunk.begin() + read);
  }
  sf_close(file);
  return decoded;
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The comments of an Ogg Opus file's OpusTags header (it fits its page here).
std::vector<std::string> opus_comments(const std::string& bytes) {
  std::vector<std::string> comments;
  std::size_t at = bytes.find("OpusTags");
  if (at == std::string::npos) return comments;
  auto u32 = [&](std::size_t where) {
    std::uint32_t value = 0;
    // Lengths are little-endian: taken from the highest byte down, 07 00 00 00 gives 7. at()
    // throws on a header cut short instead of reading beyond it.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(where + static_cast<std::size_t>(i)));
    return value;
  };
  // After the eight letters of "OpusTags" come the vendor's length and text, then the number of
  // comments, then each comment as length and text.
  at += 8;
  at += 4 + u32(at);  // the vendor string
  const std::uint32_t count = u32(at);
  at += 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t size = u32(at);
    comments.push_back(bytes.substr(at + 4, size));
    at += 4 + size;
  }
  return comments;
}

class SoundFileTest : public ::testing::TestWithParam<RecordFormat> {
 protected:
  // A failed ASSERT in SetUp() keeps the test body from running, so the tests can use scratch_
  // without checking it.
  void SetUp() override {
    auto scratch = test_support::ScratchDirectory::create();
    ASSERT_TRUE(scratch) << scratch.error().message;
    scratch_.emplace(std::move(*scratch));
  }
  std::filesystem::path path() const {
    return scratch_->path() / ("recording." + std::string(format_text(GetParam())));
  }
  std::optional<test_support::ScratchDirectory> scratch_;
};

TEST_P(SoundFileTest, TwoSecondsOfToneReadBackAsPlayed) {
  auto opened = create_sound_file(path(), GetParam(), kRate, kTags);
  auto* file = std::get_if<std::unique_ptr<SoundFile>>(&opened);
  ASSERT_TRUE(file) << std::get<std::string>(opened);
  for (std::size_t at = 0; at < 2 * kRate; at += kRate / 100) ASSERT_TRUE((*file)->write(tone_block(at)));
  ASSERT_TRUE((*file)->finish());
  // `file` points at the unique_ptr inside the variant, so this destroys the SoundFile before its
  // file is read back.
  file->reset();

  const auto decoded = decode(path());
  ASSERT_TRUE(decoded) << sf_strerror(nullptr);
  const double seconds = static_cast<double>(decoded->samples.size()) / decoded->rate;
  EXPECT_NEAR(seconds, 2.0, 0.05);
  // The middle half, about 0.5 s to 1.5 s, leaves out the edges, where a lossy codec starts up and
  // runs out.
  const std::span<const float> middle = std::span(decoded->samples).subspan(decoded->samples.size() / 4,
                                                                             decoded->samples.size() / 2);
  EXPECT_NEAR(test_support::zero_crossing_pitch_hz(middle, decoded->rate), 1000.0, 5.0);
  float peak = 0.0f;
  for (const float s : middle) peak = std::max(peak, std::fabs(s));
  EXPECT_NEAR(peak, 0.5f, 0.05f);
}

TEST_P(SoundFileTest, SaysWhatItIs) {
  auto opened = create_sound_file(path(), GetParam(), kRate, kTags);
  auto* file = std::get_if<std::unique_ptr<SoundFile>>(&opened);
  ASSERT_TRUE(file) << std::get<std::string>(opened);
  ASSERT_TRUE((*file)->write(tone_block(0)));
  ASSERT_TRUE((*file)->finish());
  file->reset();

  if (GetParam() == RecordFormat::Opus) {
    const auto comments = opus_comments(file_text(path()));
    for (const char* expected : {"TITLE=Voice of Greece", "FREQUENCY=9420000", "MODE=AM", "STATION=Voice of Greece",
                                 "LANGUAGE=E", "TARGET=NAm", "DATE=2026-04-06T03:00:00Z", "ENCODER=Ondalink 1.2.3"}) {
      EXPECT_NE(std::find(comments.begin(), comments.end(), expected), comments.end()) << expected;
    }
    return;
  }
  SF_INFO info{};
  SNDFILE* read = sf_open(path().c_str(), SFM_READ, &info);
  ASSERT_TRUE(read);
  auto text = [&](int which) {
    // libsndfile returns null for a string the file lacks; the empty text then fails the
    // comparison instead of crashing the test.
    const char* value = sf_get_string(read, which);
    return std::string(value ? value : "");
  };
  EXPECT_EQ(text(SF_STR_TITLE), "Voice of Greece");
  // The tags without a libsndfile string of their own share the comment.
  EXPECT_EQ(text(SF_STR_COMMENT), "FREQUENCY=9420000 MODE=AM LANGUAGE=E TARGET=NAm");
  EXPECT_EQ(text(SF_STR_DATE), "2026-04-06T03:00:00Z");
  EXPECT_TRUE(text(SF_STR_SOFTWARE).starts_with("Ondalink 1.2.3")) << text(SF_STR_SOFTWARE);  // libsndfile adds its own
  sf_close(read);
}

TEST_P(SoundFileTest, NeverReplacesAFileNorWritesWhereItCannot) {
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the second attempt.
  std::ofstream(path()) << "an earlier recording";
  const auto again = create_sound_file(path(), GetParam(), kRate, kTags);
  ASSERT_TRUE(std::holds_alternative<std::string>(again));
  EXPECT_EQ(file_text(path()), "an earlier recording");

  const auto nowhere = create_sound_file(scratch_->path() / "missing" / "x.rec", GetParam(), kRate, kTags);
  ASSERT_TRUE(std::holds_alternative<std::string>(nowhere));
  EXPECT_FALSE(std::get<std::string>(nowhere).empty());
}

// A disk that fills up during the recording (a file size limit here): the write that
// fails says so, and what went before it plays.
TEST_P(SoundFileTest, AFullDiskStopsTheRecordingAndKeepsWhatWasWritten) {
  // A size limit holds for the whole process from then on, so a child takes it and the test
  // program keeps its own.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Without this the signal would end the child at the limit, and no write could report an
    // error.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{48 * 1024, 48 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    auto opened = create_sound_file(path(), GetParam(), kRate, kTags);
    auto* file = std::get_if<std::unique_ptr<SoundFile>>(&opened);
    if (!file) _exit(2);
    // 48 KiB over 120 s is about 3.3 kbit/s, so a format that averages more meets the limit within
    // this loop.
    for (std::size_t at = 0; at < 120 * kRate; at += kRate / 100) {
      // After the first failure a further write must fail too; if it succeeds, the child ends with
      // 4.
      if (!(*file)->write(tone_block(at))) _exit((*file)->write(tone_block(0)) ? 4 : 0);
    }
    _exit(3);  // the limit never came
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "2: not created, 3: never failed, 4: wrote after failing";
  const auto decoded = decode(path());
  ASSERT_TRUE(decoded) << sf_strerror(nullptr);
  EXPECT_GT(decoded->samples.size(), static_cast<std::size_t>(kRate / 10));
  // At most the stretch from 50 ms to 0.5 s: past the codec's start and, when the file is longer,
  // away from where it was cut.
  const std::span<const float> start = std::span(decoded->samples).first(std::min<std::size_t>(decoded->samples.size(), kRate / 2)).subspan(kRate / 20);
  EXPECT_NEAR(test_support::zero_crossing_pitch_hz(start, decoded->rate), 1000.0, 10.0);
}

// The last argument names each case by its format instead of a number; gtest wants such names
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EachFormat, SoundFileTest,
                         ::testing::Values(RecordFormat::Opus, RecordFormat::Flac, RecordFormat::Wav),
                         [](const auto& info) { return std::string(format_text(info.param)); });

}  // namespace
}  // namespace ondalink::recording

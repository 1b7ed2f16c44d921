/*
 * Checks how a recording's label becomes a file name: start time in UTC, frequency, mode and
 * station, joined by underscores. The first test pins the exact layout; the second gives awkward
 * station names to file_name_part() and to recording_file_name() as a whole.
 */
#include "recording/recording_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ondalink::recording {
namespace {

constexpr std::int64_t k6April2026At0300 = 1'775'444'400;

TEST(RecordingFileName, DateTimeFrequencyModeAndStation) {
  struct Case {
    RecordingLabel label;
    RecordFormat format;
    std::string_view name;
  };
  // Kilohertz carry decimals as far as needed: 7'074'500 Hz gives 7074.5. The 59 extra seconds do
  // not show, and an empty station leaves no trailing underscore.
  const Case cases[] = {
      {{k6April2026At0300, 9'420'000, Mode::Am, false, "Voice of Greece"}, RecordFormat::Opus,
       "2026-04-06_0300Z_9420kHz_AM_Voice_of_Greece.opus"},
      {{k6April2026At0300 + 59, 7'074'500, Mode::Usb, true, ""}, RecordFormat::Flac,
       "2026-04-06_0300Z_7074.5kHz_USB-D.flac"},
      {{k6April2026At0300 + 20 * 3600 + 7 * 60, 14'074'123, Mode::Cw, false, "R. Nacional/Brasília"},
       RecordFormat::Wav, "2026-04-06_2307Z_14074.123kHz_CW_R._Nacional_Brasília.wav"},
  };
  for (const Case& c : cases) EXPECT_EQ(recording_file_name(c.label, c.format), c.name);
}

// The station's name comes from a downloaded schedule: whatever it holds, it names
// one file in the recordings folder and nothing else.
TEST(RecordingFileName, TheStationCanNeverNameAPathOrHideTheFile) {
  const std::string long_name(100, 'A');
  std::string cut_in_a_letter(61, 'A');  // the last two bytes become one two-byte letter
  // The letter starts at byte 59, so the length limit falls between its two bytes; the whole
  // letter must go, or the name would end in broken UTF-8.
  cut_in_a_letter[59] = '\xC3';
  cut_in_a_letter[60] = '\xA9';
  // A run of replaced characters becomes one underscore, as the colon and backslash after "C" do,
  // and leading dots and separators vanish.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"../../etc/passwd", "etc_passwd"},
      {"..", ""},
      {".hidden", "hidden"},
      {"   ", ""},
      {"Radio\nFree\tAsia", "Radio_Free_Asia"},
      {std::string_view("a\0b", 3), "a_b"},
      {"C:\\Windows\\x", "C_Windows_x"},
      {"BBC  --  WS", "BBC_--_WS"},
      {long_name, std::string_view(long_name).substr(0, kMaxStationBytes)},
      {cut_in_a_letter, std::string_view(cut_in_a_letter).substr(0, 59)},
  };
  for (const auto& [station, part] : cases) {
    EXPECT_EQ(file_name_part(station), part) << station;
    const std::string name = recording_file_name({k6April2026At0300, 9'420'000, Mode::Am, false, station},
                                                 RecordFormat::Opus);
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
    EXPECT_EQ(name.find('\0'), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace ondalink::recording

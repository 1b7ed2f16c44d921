/*
 * Checks the scope part of the codec in both directions, on frames spelled out byte by byte.
 * Incoming sweep frames go through parse_sweep_division, and the divisions it accepts go to a
 * SweepAssembler, which gives a sweep once the last one of an unbroken run has arrived. Outgoing
 * commands are compared with the exact bytes of command_frame, and replies about settings with the
 * event parse_frame makes of them. The helpers build one good sweep, and most sweep cases are that
 * sweep with a single thing changed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "comm/scope_codec.hpp"
#include "comm/sweep_assembler.hpp"

namespace ondalink::civ {
namespace {

// Packs two decimal digits into one byte, tens in the high half: 11 becomes 0x11 and 10 becomes
// 0x10. The value must be below 100, as a larger one has no two-digit form.
std::uint8_t bcd(unsigned value) { return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10)); }

// Wraps a body as a frame from the radio: two 0xFE bytes, the receiver 0xE0, the sender 0x94, then
// the body and the closing 0xFD. The tail is a separate argument because an initializer list can't
// hold a run of points whose length is known only at run time.
Bytes radio_frame(std::initializer_list<std::uint8_t> body, const std::vector<std::uint8_t>& tail = {}) {
  Bytes frame{0xFE, 0xFE, 0xE0, 0x94};
  frame.insert(frame.end(), body.begin(), body.end());
  frame.insert(frame.end(), tail.begin(), tail.end());
  frame.push_back(0xFD);
  return frame;
}

// Division 1 of a centred sweep: 14.074 MHz ± 25 kHz.
Bytes header_division(unsigned total = 11) {
  // After the division number and the total come the mode, five bytes of centre, five of half span
  // and the out-of-range flag. Frequencies are BCD with the lowest digits first: 00 40 07 14 00 is
  // 4,000 + 70,000 + 14,000,000 = 14,074,000 Hz, and 00 50 02 00 00 is 5,000 + 20,000 = 25,000 Hz.
  return radio_frame({0x27, 0x00, 0x00, 0x01, bcd(total), 0x00, 0x00, 0x40, 0x07, 0x14, 0x00, 0x00, 0x50, 0x02,
                      0x00, 0x00, 0x00});
}

// The defaults make a valid middle division, so a test names just the argument it wants to be
// wrong.
Bytes data_division(unsigned index, std::size_t count = 50, std::uint8_t value = 20, unsigned total = 11) {
  return radio_frame({0x27, 0x00, 0x00, bcd(index), bcd(total)}, std::vector<std::uint8_t>(count, value));
}

// The divisions of one whole sweep, as the radio sends them.
std::vector<Bytes> whole_sweep() {
  std::vector<Bytes> frames{header_division()};
  // Each division is filled with its own number, so a point's value tells which division it came
  // from. Nine divisions of 50 and a last one of 25 make 475 points. The frame at index i holds
  // division i + 1, which matters to the tests that remove or replace frames by index.
  for (unsigned i = 2; i <= 10; ++i) frames.push_back(data_division(i, 50, static_cast<std::uint8_t>(i)));
  frames.push_back(data_division(11, 25, 11));
  return frames;
}

// Counts the sweeps that one fresh assembler completes. A frame the parser refuses never reaches
// the assembler, which sees it just as a gap in the numbering, so a count of 0 doesn't tell which
// of the two turned the sweep down.
int sweeps_from(const std::vector<Bytes>& frames) {
  SweepAssembler assembler;
  int sweeps = 0;
  for (const Bytes& frame : frames) {
    const auto division = parse_sweep_division(frame);
    if (division && assembler.add(*division)) ++sweeps;
  }
  return sweeps;
}

TEST(SweepAssembler, GivesOnlyWholeSweepsInOrder) {
  const auto whole = whole_sweep();
  const auto without = [&](std::size_t index) {
    auto frames = whole;
    frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(index));
    return frames;
  };
  const auto swapped = [&] {
    auto frames = whole;
    // Divisions 5 and 6 change places, so every division is present and only the order is wrong.
    std::swap(frames[4], frames[5]);
    return frames;
  }();
  const auto repeated = [&] {
    auto frames = whole;
    // Inserts a second copy of division 6 right after the first.
    frames.insert(frames.begin() + 6, frames[5]);
    return frames;
  }();
  const auto with = [&](std::size_t index, Bytes replacement) {
    auto frames = whole;
    frames[index] = std::move(replacement);
    return frames;
  };
  auto twice = whole;
  twice.insert(twice.end(), whole.begin(), whole.end());
  // Division 4 is missing from the first sweep. The whole one after it must still count, so a
  // broken sweep may leave nothing behind that spoils the next.
  auto broken_then_whole = without(3);
  broken_then_whole.insert(broken_then_whole.end(), whole.begin(), whole.end());
  // Stops after division 6 and begins again with a header, which must drop the points gathered so
  // far.
  auto restarted = std::vector<Bytes>(whole.begin(), whole.begin() + 6);
  restarted.insert(restarted.end(), whole.begin(), whole.end());

  struct Case {
    std::string name;
    std::vector<Bytes> frames;
    int sweeps;
  };
  const std::vector<Case> cases = {
      {"complete", whole, 1},
      {"two in a row", twice, 2},
      {"header missing", without(0), 0},
      {"a middle division missing", without(5), 0},
      {"the last division missing", without(10), 0},
      {"out of order", swapped, 0},
      {"a division twice", repeated, 0},
      {"a broken sweep, then a whole one", broken_then_whole, 1},
      {"a new sweep starting midway", restarted, 1},
      {"last division too short", with(10, data_division(11, 24)), 0},
      {"last division too long", with(10, data_division(11, 26)), 0},
      {"wrong division count in the header", with(0, header_division(10)), 0},
      {"wrong division count in a data division", with(3, data_division(4, 50, 20, 12)), 0},
      {"oversized division", with(2, data_division(3, 51)), 0},
      {"empty division", with(2, data_division(3, 0)), 0},
      {"a point above 160", with(2, data_division(3, 50, 161)), 0},
      {"a division number that is not BCD", with(2, radio_frame({0x27, 0x00, 0x00, 0x0A, 0x11}, {1, 2, 3})), 0},
      {"sub scope", with(2, radio_frame({0x27, 0x00, 0x01, 0x03, 0x11}, std::vector<std::uint8_t>(50, 1))), 0},
      {"from another station", with(2, [] {
         Bytes frame = data_division(3);
         frame[3] = 0x70;
         return frame;
       }()), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(sweeps_from(c.frames), c.sweeps) << c.name;
}

TEST(SweepAssembler, KeepsThePointsInOrderWithTheHeader) {
  SweepAssembler assembler;
  std::optional<ScopeSweep> sweep;
  for (const Bytes& frame : whole_sweep()) {
    const auto division = parse_sweep_division(frame);
    ASSERT_TRUE(division);
    // Overwritten on every pass, so what remains is the answer to the last division alone. A sweep
    // given too early would be replaced by an empty result and fail the check below.
    sweep = assembler.add(*division);
  }
  ASSERT_TRUE(sweep);
  EXPECT_EQ(sweep->mode, ScopeMode::Centre);
  // The edges are the centre less and plus the half span: 14,074,000 - 25,000 and 14,074,000 +
  // 25,000.
  EXPECT_EQ(sweep->low_hz, 14'049'000u);
  EXPECT_EQ(sweep->high_hz, 14'099'000u);
  EXPECT_FALSE(sweep->out_of_range);
  ASSERT_EQ(sweep->points.size(), kSweepPoints);
  EXPECT_EQ(sweep->points.front(), 2);
  // The header division carries no points, so the first 50 are from division 2 and index 50 is the
  // first point of division 3.
  EXPECT_EQ(sweep->points[50], 3);
  EXPECT_EQ(sweep->points.back(), 11);
}

TEST(SweepDivision, HeadersReadAsEdges) {
  struct Case {
    std::string name;
    Bytes frame;
    std::optional<SweepHeader> header;
  };
  // In fixed mode the two frequencies are the edges themselves, so 00 00 20 07 00 reads as
  // 7,200,000 Hz, and a low edge above the high one is refused. In centre mode a half span of 500
  // kHz around 10 kHz would put the low edge below zero, so that is refused as well.
  const std::vector<Case> cases = {
      {"centre", header_division(), SweepHeader{ScopeMode::Centre, 14'049'000, 14'099'000, false}},
      {"fixed, out of range",
       radio_frame({0x27, 0x00, 0x00, 0x01, 0x11, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x20, 0x07, 0x00,
                    0x01}),
       SweepHeader{ScopeMode::Fixed, 7'000'000, 7'200'000, true}},
      {"fixed edges reversed",
       radio_frame({0x27, 0x00, 0x00, 0x01, 0x11, 0x01, 0x00, 0x00, 0x20, 0x07, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00,
                    0x00}),
       std::nullopt},
      {"half span wider than the centre",
       radio_frame({0x27, 0x00, 0x00, 0x01, 0x11, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00,
                    0x00}),
       std::nullopt},
      {"unknown mode",
       radio_frame({0x27, 0x00, 0x00, 0x01, 0x11, 0x04, 0x00, 0x40, 0x07, 0x14, 0x00, 0x00, 0x50, 0x02, 0x00, 0x00,
                    0x00}),
       std::nullopt},
      {"frequency not BCD",
       radio_frame({0x27, 0x00, 0x00, 0x01, 0x11, 0x00, 0x0F, 0x40, 0x07, 0x14, 0x00, 0x00, 0x50, 0x02, 0x00, 0x00,
                    0x00}),
       std::nullopt},
      {"header cut short", radio_frame({0x27, 0x00, 0x00, 0x01, 0x11, 0x00, 0x00, 0x40}), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto division = parse_sweep_division(c.frame);
    // Checked as fatal first, so that the header is compared only where both sides agree that
    // there is a division.
    ASSERT_EQ(division.has_value(), c.header.has_value()) << c.name;
    if (division) {
      EXPECT_EQ(division->header, c.header) << c.name;
    }
  }
}

TEST(ScopeCommands, FramesAsTheRadioReadsThem) {
  struct Case {
    std::string name;
    RadioCommand command;
    Bytes expected;
  };
  const auto to_radio = [](std::initializer_list<std::uint8_t> body) {
    // The address bytes are the other way round from radio_frame: here 0x94 receives and 0xE0
    // sends.
    Bytes frame{0xFE, 0xFE, 0x94, 0xE0};
    frame.insert(frame.end(), body.begin(), body.end());
    frame.push_back(0xFD);
    return frame;
  };
  // Some commands need two frames, which command_frame returns back to back in one run of bytes.
  const auto both = [](Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The reference level is counted in half decibels and sent as BCD with two decimals, then a sign
  // byte that is 1 for negative: 21 is 10.5 dB, sent as 10 50 00, and -40 is -20 dB, sent as 20 00
  // 01. Spans use the frequency layout, so 2,500 Hz is 00 25 00 00 00.
  const std::vector<Case> cases = {
      {"output on turns the scope on too", cmd::SetScopeOutput{true},
       both(to_radio({0x27, 0x10, 0x01}), to_radio({0x27, 0x11, 0x01}))},
      {"output off leaves the scope on", cmd::SetScopeOutput{false}, to_radio({0x27, 0x11, 0x00})},
      {"span ±2.5 kHz", cmd::SetScopeSpan{2'500}, to_radio({0x27, 0x15, 0x00, 0x00, 0x25, 0x00, 0x00, 0x00})},
      {"span ±500 kHz", cmd::SetScopeSpan{500'000}, to_radio({0x27, 0x15, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00})},
      {"fixed", cmd::SetScopeFixed{true}, to_radio({0x27, 0x14, 0x00, 0x01})},
      {"centre", cmd::SetScopeFixed{false}, to_radio({0x27, 0x14, 0x00, 0x00})},
      {"ref +10.5 dB", cmd::SetScopeRef{21}, to_radio({0x27, 0x19, 0x00, 0x10, 0x50, 0x00})},
      {"ref -20 dB", cmd::SetScopeRef{-40}, to_radio({0x27, 0x19, 0x00, 0x20, 0x00, 0x01})},
      {"ref 0 dB", cmd::SetScopeRef{0}, to_radio({0x27, 0x19, 0x00, 0x00, 0x00, 0x00})},
      {"slow", cmd::SetScopeSpeed{2}, to_radio({0x27, 0x1A, 0x00, 0x02})},
      {"settings read", cmd::ReadScopeSettings{},
       both(to_radio({0x27, 0x19, 0x00}), to_radio({0x27, 0x1A, 0x00}))},
  };
  for (const Case& c : cases) EXPECT_EQ(command_frame(c.command, 1), c.expected) << c.name;
}

TEST(ScopeSettings, RepliesBecomeEventsAndNonsenseNothing) {
  struct Case {
    Bytes frame;
    std::optional<RadioEvent> event;
  };
  // Levels come back in the same half-decibel form: 05 00 01 is -5.00 dB and so -10. A reply with
  // a value out of range, or with none at all, must give no event rather than a clamped or default
  // one.
  const std::vector<Case> cases = {
      {radio_frame({0x27, 0x19, 0x00, 0x10, 0x50, 0x00}), evt::ScopeRef{21}},
      {radio_frame({0x27, 0x19, 0x00, 0x05, 0x00, 0x01}), evt::ScopeRef{-10}},
      {radio_frame({0x27, 0x19, 0x00, 0x20, 0x50, 0x00}), std::nullopt},  // beyond +20 dB
      {radio_frame({0x27, 0x19, 0x00, 0x1A, 0x00, 0x00}), std::nullopt},  // not BCD
      {radio_frame({0x27, 0x19, 0x00, 0x05, 0x00, 0x02}), std::nullopt},  // no such sign
      {radio_frame({0x27, 0x1A, 0x00, 0x01}), evt::ScopeSpeed{1}},
      {radio_frame({0x27, 0x1A, 0x00, 0x03}), std::nullopt},
      {radio_frame({0x27, 0x1A, 0x00}), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_frame(c.frame, false), c.event);
}

}  // namespace
}  // namespace ondalink::civ

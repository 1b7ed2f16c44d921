/*
 * Spoils the traffic between radio and controller at a set rate. Frames from the radio enter
 * through send, which picks at most one frame fault, passes the bytes of a surviving frame through
 * mangle_bytes and stores them by due time; take_due later releases them. Bytes going the other
 * way pass through receive at once, without the queue. Both directions draw from one generator, so
 * a replay needs the same calls in the same order as well as the same seed.
 */
#include "faulty_line.hpp"

#include <algorithm>

namespace ondalink::sim {

namespace {

constexpr std::uint8_t kPreamble = 0xFE;
constexpr std::uint8_t kEnd = 0xFD;
const FaultyLine::Bytes kCollision = {0xFE, 0xFE, 0xFC, 0xFC, 0xFC, 0xFD};
const FaultyLine::Bytes kRefusal = {0xFE, 0xFE, 0xE0, 0x94, 0xFA, 0xFD};

}  // namespace

FaultyLine::FaultyLine(double rate, std::uint64_t seed) : rate_(std::clamp(rate, 0.0, 1.0)), random_(seed) {}

// Draws fall between 0 and 1, so a rate of 0.01 hits about once in a hundred. A zero rate returns
// before drawing and leaves the generator untouched.
bool FaultyLine::chance() { return rate_ > 0.0 && std::uniform_real_distribution<double>(0.0, 1.0)(random_) < rate_; }

void FaultyLine::mangle_bytes(std::span<const std::uint8_t> in, Bytes& out) {
  for (const std::uint8_t byte : in) {
    if (!chance()) {
      out.push_back(byte);
      continue;
    }
    switch (random_() % 3) {
      case 0:
        ++counts_.bytes_dropped;
        break;
      case 1:
        // Any other value, preamble and end included: the worst a flipped bit can do.
        out.push_back(static_cast<std::uint8_t>(byte ^ (1u << (random_() % 8))));
        ++counts_.bytes_corrupted;
        break;
      default:
        out.push_back(byte);
        out.push_back(byte);
        ++counts_.bytes_doubled;
        break;
    }
  }
}

void FaultyLine::queue(Clock::time_point due, Bytes bytes) {
  // upper_bound inserts after entries with the same due time, so frames sent together leave in the
  // order they were sent.
  const auto at = std::upper_bound(pending_.begin(), pending_.end(), due,
                                   [](Clock::time_point t, const Pending& p) { return t < p.due; });
  pending_.insert(at, Pending{due, std::move(bytes)});
}

void FaultyLine::send(const std::vector<Bytes>& frames, Clock::time_point now) {
  for (const Bytes& frame : frames) {
    Bytes out;
    out.reserve(frame.size() + 8);
    Clock::time_point due = now;
    if (chance()) {
      switch (random_() % 6) {
        case 0:
          ++counts_.frames_dropped;
          continue;
        case 1:
          // The first copy goes in here and the second after the switch, so the two can differ in
          // their byte faults.
          mangle_bytes(frame, out);
          ++counts_.frames_duplicated;
          break;
        case 2:
          // The remainder runs from 0 to 199, which gives 1 to 200 ms. A later frame without delay
          // can overtake this one.
          due += std::chrono::milliseconds(1 + random_() % kLongestDelay.count());
          ++counts_.frames_delayed;
          break;
        case 3:
          // Busy with something else, the radio refuses rather than answers.
          queue(due, kRefusal);
          ++counts_.frames_refused;
          continue;
        case 4:
          out.insert(out.end(), kCollision.begin(), kCollision.end());
          ++counts_.collisions;
          break;
        default: {
          const std::size_t length = 3 + random_() % 20;
          for (std::size_t i = 0; i < length; ++i) {
            auto noise = static_cast<std::uint8_t>(random_());
            if (noise == kPreamble || noise == kEnd) noise = 0x55;
            out.push_back(noise);
          }
          ++counts_.garbage_bursts;
          break;
        }
      }
    }
    mangle_bytes(frame, out);
    queue(due, std::move(out));
  }
}

FaultyLine::Bytes FaultyLine::take_due(Clock::time_point now) {
  Bytes out;
  // The queue is sorted by due time, so the first entry still in the future ends the search.
  while (!pending_.empty() && pending_.front().due <= now) {
    out.insert(out.end(), pending_.front().bytes.begin(), pending_.front().bytes.end());
    pending_.pop_front();
  }
  return out;
}

FaultyLine::Bytes FaultyLine::receive(std::span<const std::uint8_t> bytes) {
  Bytes out;
  out.reserve(bytes.size() + 4);
  mangle_bytes(bytes, out);
  return out;
}

std::string FaultyLine::summary() const {
  const Counts& c = counts_;
  return "frames dropped " + std::to_string(c.frames_dropped) + ", duplicated " + std::to_string(c.frames_duplicated) +
         ", late " + std::to_string(c.frames_delayed) + ", refused " + std::to_string(c.frames_refused) +
         "; collisions " + std::to_string(c.collisions) + ", garbage bursts " + std::to_string(c.garbage_bursts) +
         "; bytes dropped " + std::to_string(c.bytes_dropped) + ", corrupted " + std::to_string(c.bytes_corrupted) +
         ", doubled " + std::to_string(c.bytes_doubled);
}

}  // namespace ondalink::sim

/*
 * Prepares text for the radio's keyer and converts between its speed level and words a minute. A
 * text goes through keyer_text() first, which upper-cases it and refuses what the code table
 * lacks. Its result can then be cut by morse_frames() and timed by morse_duration(), neither of
 * which checks the characters again. Everything here is a pure function over one constant table.
 */
#include "radio/morse.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace ondalink {
namespace {

// The characters the keyer sends, with their elements.
constexpr std::array<std::pair<char, std::string_view>, 45> kCodes = {{
    {'A', ".-"},    {'B', "-..."},  {'C', "-.-."},  {'D', "-.."},    {'E', "."},      {'F', "..-."},
    {'G', "--."},   {'H', "...."},  {'I', ".."},    {'J', ".---"},   {'K', "-.-"},    {'L', ".-.."},
    {'M', "--"},    {'N', "-."},    {'O', "---"},   {'P', ".--."},   {'Q', "--.-"},   {'R', ".-."},
    {'S', "..."},   {'T', "-"},     {'U', "..-"},   {'V', "...-"},   {'W', ".--"},    {'X', "-..-"},
    {'Y', "-.--"},  {'Z', "--.."},  {'0', "-----"}, {'1', ".----"},  {'2', "..---"},  {'3', "...--"},
    {'4', "....-"}, {'5', "....."}, {'6', "-...."}, {'7', "--..."},  {'8', "---.."},  {'9', "----."},
    {'/', "-..-."}, {'?', "..--.."}, {',', "--..--"}, {'.', ".-.-.-"}, {'-', "-....-"}, {'=', "-...-"},
    {'+', ".-.-."}, {'@', ".--.-."}, {'\'', ".----."},
}};

std::optional<std::string_view> elements_of(char c) {
  for (const auto& [code, elements] : kCodes) {
    if (code == c) return elements;
  }
  return std::nullopt;
}

}  // namespace

int keyer_wpm(std::uint8_t level) {
  // The 42 WPM range is spread over 255 steps, so the result is rounded: level 85 gives 6 + 14 =
  // 20 WPM, and neighbouring levels often share a speed.
  return kMinKeyerWpm + static_cast<int>(std::lround(level * double(kMaxKeyerWpm - kMinKeyerWpm) / 255.0));
}

std::uint8_t keyer_level(int wpm) {
  const int clamped = std::clamp(wpm, kMinKeyerWpm, kMaxKeyerWpm);
  // The inverse: 20 WPM gives 14 * 255 / 42 = 85. The clamp above keeps the result within 0 to
  // 255, so the cast cannot wrap.
  return static_cast<std::uint8_t>(std::lround((clamped - kMinKeyerWpm) * 255.0 / (kMaxKeyerWpm - kMinKeyerWpm)));
}

std::optional<std::string> keyer_text(std::string_view text) {
  std::string sendable;
  sendable.reserve(text.size());
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The table has no entry for a space, so it is let through here. One unsendable character
    // refuses the whole text.
    if (c != ' ' && !elements_of(c)) return std::nullopt;
    sendable += c;
  }
  return sendable;
}

std::vector<std::string> morse_frames(std::string_view keyer_text) {
  std::vector<std::string> frames;
  // The cut goes by length alone, even inside a word: 65 characters give frames of 30, 30 and 5,
  // and an empty text gives none.
  for (std::size_t at = 0; at < keyer_text.size(); at += kMorseFrameChars) {
    frames.emplace_back(keyer_text.substr(at, kMorseFrameChars));
  }
  return frames;
}

std::chrono::milliseconds morse_duration(std::string_view keyer_text, int wpm) {
  long dits = 0;
  bool after_character = false;
  for (const char c : keyer_text) {
    const auto elements = elements_of(c);
    if (!elements) {  // a space: the gap between words
      // Only the first space after a character counts, so leading and repeated spaces add nothing.
      if (after_character) dits += 7;
      after_character = false;
      continue;
    }
    if (after_character) dits += 3;
    // Each element after the first brings its one-dit gap: "A" (.-) is 1 + (3 + 1) = 5 dits.
    for (std::size_t i = 0; i < elements->size(); ++i) dits += ((*elements)[i] == '-' ? 3 : 1) + (i > 0 ? 1 : 0);
    after_character = true;
  }
  const int speed = std::clamp(wpm, kMinKeyerWpm, kMaxKeyerWpm);
  // A dit lasts 1200 ms divided by the speed. "PARIS" with a space after it is 50 dits, so 3000 ms
  // at 20 WPM.
  return std::chrono::milliseconds(dits * 1200 / speed);
}

}  // namespace ondalink

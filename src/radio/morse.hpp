#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondalink {

// The IC-7300's keyer sends texts given over CI-V (command 17) at its keyer speed.
inline constexpr std::size_t kMorseFrameChars = 30;
inline constexpr int kMinKeyerWpm = 6;
inline constexpr int kMaxKeyerWpm = 48;

// The keyer speed's level (14 0C) runs from 6 WPM at 0 to 48 WPM at 255.
int keyer_wpm(std::uint8_t level);
std::uint8_t keyer_level(int wpm);

// The text in the keyer's characters (letters upper case), or nothing when it has a
// character the keyer cannot send.
std::optional<std::string> keyer_text(std::string_view text);
// The text cut into frames the keyer takes, in order.
std::vector<std::string> morse_frames(std::string_view keyer_text);
// How long the keyer takes to send a text at `wpm`, counted as the word PARIS is:
// a dit, a dah of three, one between elements, three between characters, seven
// between words.
std::chrono::milliseconds morse_duration(std::string_view keyer_text, int wpm);

}  // namespace ondalink
